// korpack: rebuilds a .dat archive with the files changed in the folder korbex made of it.
#include "check_option.hpp"
#include "pack_archive.hpp"
#include "patch_file.hpp"
#include "tool_entry.hpp"

namespace {

const frame::Tool korpack{
    "korpack",
    "Quorvane Dat Packer by Ketterl v0.9 -",
    "korpack file.dat [out.dat]",
    "Rebuilds the archive with the files changed in the folder korbex made beside it, and\n"
    "writes <name>.new.dat beside it (or out.dat). One line per changed file, then a\n"
    "summary.\n",
    frame::Paths::input_and_output,
    {rebuild::check_option, rebuild::patch_option, rebuild::patch_only_option},
};

}  // namespace

int main(int argc, char** argv) { return frame::run_tool(korpack, argc, argv, archive::run_korpack); }

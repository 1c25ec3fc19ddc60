// vimpack: puts the files changed in the folder ISO back into the disc image.
#include "check_option.hpp"
#include "pack_image.hpp"
#include "patch_file.hpp"
#include "tool_entry.hpp"

namespace {

// Describes vimpack's command line, its usage, help text, paths and options, and hands it to the
// shared tool runner together with run_vimpack, which does the packing. The foreign_folder_option
// listed here is the same constant that run_vimpack looks up in the request.
const frame::Tool vimpack{
    "vimpack",
    "Quorvane Hidden Files Packer by Ketterl v0.9 -",
    "vimpack file.iso [out.iso]",
    "Puts the files changed in the folder ISO that vimlorn made (in the working directory,\n"
    "or else beside the image) back into the disc image, and writes <name>.new.iso beside\n"
    "it (or out.iso). No other sector moves. A line naming the folder read, one line per\n"
    "changed file, then a summary.\n",
    frame::Paths::input_and_output,
    {rebuild::check_option, hidden::foreign_folder_option, rebuild::patch_option, rebuild::patch_only_option},
};

}  // namespace

int main(int argc, char** argv) { return frame::run_tool(vimpack, argc, argv, hidden::run_vimpack); }

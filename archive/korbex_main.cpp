// korbex: unpacks a .dat archive into a directory per table.
#include "extract_archive.hpp"
#include "listing.hpp"
#include "tool_entry.hpp"

namespace {

const frame::Tool korbex{
    "korbex",
    "Quorvane Dat Extractor by Ketterl v0.9 -",
    "korbex file.dat",
    "Unpacks the archive into the folder named after it, beside it: a folder \"Table <id>\"\n"
    "per table, holding that table's files. One line per file.\n",
    frame::Paths::input,
    {extract::list_option},
};

}  // namespace

int main(int argc, char** argv) { return frame::run_tool(korbex, argc, argv, archive::run_korbex); }

// vimlorn: copies the hidden files of a disc image into the folder ISO.
#include "extract_hidden.hpp"
#include "listing.hpp"
#include "tool_entry.hpp"

namespace {

const frame::Tool vimlorn{
    "vimlorn",
    "Quorvane Hidden Files Extractor by Ketterl v0.9 -",
    "vimlorn file.iso",
    "Copies the 144 hidden files listed in the disc image into the folder ISO of the\n"
    "working directory. One line per file.\n",
    frame::Paths::input,
    {extract::list_option},
};

}  // namespace

int main(int argc, char** argv) { return frame::run_tool(vimlorn, argc, argv, hidden::run_vimlorn); }

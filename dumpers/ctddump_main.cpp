// ctddump: writes the strings of a .ctd file into a text dump beside it.
#include "ctd_script.hpp"
#include "script_options.hpp"
#include "tool_entry.hpp"

namespace {

const frame::Tool ctddump{
    "ctddump",
    "Quorvane Ctd Dumper by Ketterl v0.9 -",
    // The usage line names korbex: that is how the banner has always read, and scripts
    // that compare banners rely on it.
    "korbex file.ctd",
    "Writes the strings of the .ctd file into the text dump <name>.txt beside it.\n",
    frame::Paths::input,
    {dumpers::table_option, dumpers::table_encoding_option, dumpers::encoding_option, dumpers::with_original_option},
};

}  // namespace

int main(int argc, char** argv) { return frame::run_tool(ctddump, argc, argv, dumpers::run_ctddump); }

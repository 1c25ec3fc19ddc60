// ctdinsert: puts the strings of an edited text dump back into a .ctd file.
#include "check_option.hpp"
#include "fit_options.hpp"
#include "insert_script.hpp"
#include "script_options.hpp"
#include "tool_entry.hpp"

namespace {

// There is no --with-original among the options: has_originals tells from a dump's own text
// whether it holds originals. The table options are the same three that ctddump takes.
const frame::Tool ctdinsert{
    "ctdinsert",
    "Quorvane Ctd Inserter by Ketterl v0.9 -",
    "ctdinsert file.ctd [out.ctd]",
    "Puts the strings of the edited text dump <name>.txt back into the .ctd file, and\n"
    "writes <name>.new.ctd beside it (or out.ctd). One line per changed string, then a\n"
    "summary.\n",
    frame::Paths::input_and_output,
    {rebuild::check_option, dumpers::table_option, dumpers::table_encoding_option, dumpers::encoding_option,
     dumpers::widths_option, dumpers::line_width_option, dumpers::lines_option, dumpers::wrap_option},
};

}  // namespace

// What run_tool returns becomes the exit status of the process.
int main(int argc, char** argv) { return frame::run_tool(ctdinsert, argc, argv, dumpers::run_ctdinsert); }

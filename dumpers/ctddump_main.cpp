// ctddump: writes the strings of a .ctd file into a text dump beside it.
#include "ctd_script.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::ctddump, argc, argv, dumpers::run_ctddump); }

// bindump: writes the strings of a .bin file into a text dump beside it.
#include "bin_script.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::bindump, argc, argv, dumpers::run_bindump); }

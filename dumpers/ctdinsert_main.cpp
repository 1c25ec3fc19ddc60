// ctdinsert: puts the strings of an edited text dump back into a .ctd file.
#include "insert_script.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::ctdinsert, argc, argv, dumpers::run_ctdinsert); }

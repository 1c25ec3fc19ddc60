// bininsert: puts the strings of an edited text dump back into a .bin file.
#include "insert_script.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::bininsert, argc, argv, dumpers::run_bininsert); }

// vimlorn: copies the hidden files of a disc image into the folder ISO.
#include "extract_hidden.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::vimlorn, argc, argv, hidden::run_vimlorn); }

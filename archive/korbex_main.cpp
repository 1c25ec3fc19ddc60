// korbex: unpacks a .dat archive into a directory per table.
#include "extract_archive.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::korbex, argc, argv, archive::run_korbex); }

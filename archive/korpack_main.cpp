// korpack: rebuilds a .dat archive with the files changed in the folder korbex made of it.
#include "pack_archive.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::korpack, argc, argv, archive::run_korpack); }

// vimpack: puts the files changed in the folder ISO back into the disc image.
#include "pack_image.hpp"
#include "tool_entry.hpp"

int main(int argc, char** argv) { return frame::run_tool(frame::Tool::vimpack, argc, argv, hidden::run_vimpack); }

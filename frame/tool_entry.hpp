// The entry shared by the four tools: the argument check and the banner.
#pragma once

#include <string>

#include "banner.hpp"
#include "diagnostics.hpp"

namespace frame {

// The tool's work on its input path; returns the exit status.
using ToolWork = int (*)(const std::string& input_path, Diagnostics& diagnostics);

// Without an argument, prints the banner and returns exit_ok without touching any file.
// Otherwise runs `work` on the first argument; further arguments are ignored.
int run_tool(Tool tool, int argc, char** argv, ToolWork work);

}  // namespace frame

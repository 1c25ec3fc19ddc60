// The entry shared by the tools: the argument check, the banner, help and version, and
// the exit status.
#pragma once

#include <string>

#include "banner.hpp"
#include "diagnostics.hpp"

namespace frame {

// The tool's work on its input path; returns the exit status.
using ToolWork = int (*)(const std::string& input_path, Diagnostics& diagnostics);

// Without an argument, prints the banner and touches no file; "--help" and "--version"
// print what they say; "--" before a path lets it start with "--". Otherwise runs `work`
// on the first argument; further arguments are ignored. A failed write to standard output
// is reported once, at the end, with status 1.
int run_tool(Tool tool, int argc, char** argv, ToolWork work);

}  // namespace frame

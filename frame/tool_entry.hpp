// The entry shared by the tools: the argument check, the banner, help and version, and
// the exit status.
#pragma once

#include <optional>
#include <string>

#include "banner.hpp"
#include "diagnostics.hpp"

namespace frame {

// The tool's work on its input path; returns the exit status.
using ToolWork = int (*)(const std::string& input_path, Diagnostics& diagnostics);

// Without an argument, prints the banner and touches no file; "--help" and "--version"
// print what they say; "--" before a path lets it start with "--". Otherwise runs `work`
// on the first argument; further arguments are ignored. A failed write to standard output
// is reported once, at the end, with status 1; memory that runs out ends the run with a
// message and status 2.
int run_tool(Tool tool, int argc, char** argv, ToolWork work);

// The work of a tool that writes one file: the path of its output may follow the input's.
using OutputToolWork = int (*)(const std::string& input_path, const std::optional<std::string>& output_path,
                               Diagnostics& diagnostics);

// As above, with the argument after the input path, if any, as the output path; further
// arguments are ignored.
int run_tool(Tool tool, int argc, char** argv, OutputToolWork work);

}  // namespace frame

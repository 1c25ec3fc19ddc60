// The entry shared by the tools: the command line, the banner, help and version, and the
// exit status.
#pragma once

#include <cstdio>

#include "banner.hpp"
#include "diagnostics.hpp"
#include "request.hpp"

namespace frame {

// The tool's work on one request, its lines printed to `out`; returns the exit status.
using ToolWork = int (*)(const Request& request, std::FILE* out, Diagnostics& diagnostics);

// Without an input, prints the banner and touches no file; "--help" (also "-h", and "/?" on
// Windows) and "--version" print what they say. The tool's own options (Tool::options) are
// taken wherever they stand before a "--"; any other argument there that starts with "-"
// is refused with status 2 before anything is read; everything else is a path: the input,
// then (for the tools that write one file) the output path. Further paths are ignored, and the run
// says so. A run given an option with a last line (--check) ends its standard output with it.
// A failed write to standard output is reported once, at the end, with status 1;
// memory that runs out ends the run with a message and status 2. A window of the tool's
// own that has something to read in it waits for Enter before it closes
// (hold_window_at_end).
// The tool's lines go to standard output, its messages to standard error.
int run_tool(const Tool& tool, int argc, char** argv, ToolWork work);
// The same run, its lines printed to `out` (flushed at the end, a failed write to it
// reported as one to standard output is) and its messages given to `diagnostics` (a caller
// that reads them itself).
int run_tool(const Tool& tool, int argc, char** argv, ToolWork work, std::FILE* out, Diagnostics& diagnostics);

}  // namespace frame

// Extraction of the hidden files into the folder "ISO" of the working directory.
#pragma once

#include <cstdio>
#include <string>

#include "diagnostics.hpp"
#include "request.hpp"
#include "hidden_table.hpp"
#include "input.hpp"
#include "output.hpp"

namespace hidden {

// Writes each file of `table` into `folder`, printing "Extracting <name>" for
// each to `progress`. With more than one worker, files are written by that many threads,
// with everything shown as a serial run shows it.
void extract_hidden_table(const HiddenTable& table, const frame::Input& input, const std::string& input_name,
                          frame::OutputFolder& folder, std::FILE* progress, frame::Diagnostics& diagnostics,
                          unsigned workers = 1);

// Reads the table of `input` and extracts it as above; writes nothing when the table
// cannot be read whole, and returns why then (0 otherwise).
int extract_hidden_files(const frame::Input& input, const std::string& input_name, frame::OutputFolder& folder,
                         std::FILE* progress, frame::Diagnostics& diagnostics, unsigned workers = 1);

// The whole of vimlorn on one input path: returns the exit status.
int run_vimlorn(const frame::Request& request, frame::Diagnostics& diagnostics);

}  // namespace hidden

// Extraction of the hidden files into the folder "ISO" of the working directory.
#pragma once

#include <cstdio>
#include <string>

#include "diagnostics.hpp"
#include "input.hpp"
#include "output.hpp"

namespace hidden {

// Writes each of the 144 files into `folder`, printing "Extracting <name>" for each to
// `progress`. Writes nothing when the table cannot be read whole: returns its fault then.
// With more than one worker, files are written by that many threads, with everything
// shown as a serial run shows it.
int extract_hidden_files(const frame::Input& input, const std::string& input_name,
                         frame::OutputFolder& folder, std::FILE* progress,
                         frame::Diagnostics& diagnostics, unsigned workers = 1);

// The whole of vimlorn on one input path: returns the exit status.
int run_vimlorn(const std::string& input_path, frame::Diagnostics& diagnostics);

}  // namespace hidden

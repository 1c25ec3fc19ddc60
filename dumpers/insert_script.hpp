// bininsert and ctdinsert: the strings of an edited text dump put back into the script it
// was dumped from.
#pragma once

#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "script_format.hpp"

namespace dumpers {

// Reads "<base>.txt" against the script at `input_path` and writes the script with the
// changed strings to `output_path` (by default "<base>.new" and the input's extension,
// beside it), under a temporary name renamed when complete. A dump that does not fit its
// script writes nothing. Returns the exit status.
int run_insert(const ScriptFormat& format, const char* dumper, const std::string& input_path,
               const std::optional<std::string>& output_path, frame::Diagnostics& diagnostics);

int run_bininsert(const std::string& input_path, const std::optional<std::string>& output_path,
                  frame::Diagnostics& diagnostics);
int run_ctdinsert(const std::string& input_path, const std::optional<std::string>& output_path,
                  frame::Diagnostics& diagnostics);

}  // namespace dumpers

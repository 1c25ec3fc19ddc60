// korpack: the archive rebuilt with the files changed in the folder korbex made of it.
#pragma once

#include <optional>
#include <string>

#include "diagnostics.hpp"

namespace archive {

// The whole of korpack on one input path and an optional output path (by default
// "<base>.new.dat" beside the input): returns the exit status.
int run_korpack(const std::string& input_path, const std::optional<std::string>& output_path,
                frame::Diagnostics& diagnostics);

}  // namespace archive

// korpack: the archive rebuilt with the files changed in the folder korbex made of it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "request.hpp"

namespace archive {

// The whole of korpack on one input path and an optional output path (by default
// "<base>.new.dat" beside the input): returns the exit status.
int run_korpack(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace archive

// vimpack: the disc image rebuilt with the files changed in the folder ISO that vimlorn
// made of it.
#pragma once

#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "request.hpp"

namespace hidden {

// The whole of vimpack on one input path and an optional output path (by default
// "<base>.new.iso" beside the input): returns the exit status. It reads the folder ISO of
// the working directory, or when there is none, the one beside the image.
int run_vimpack(const frame::Request& request, frame::Diagnostics& diagnostics);

}  // namespace hidden

// vimpack: the disc image rebuilt with the files changed in the folder ISO that vimlorn
// made of it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "request.hpp"

namespace hidden {

// --foreign-folder: the folder may match nothing in the image.
inline constexpr frame::Option foreign_folder_option =
    frame::switch_option("--foreign-folder", "take a folder that matches nothing in the image (a total conversion)");

// The whole of vimpack on one input path and an optional output path (by default
// "<base>.new.iso" beside the input): returns the exit status. It reads the folder ISO of
// the working directory, or when there is none, the one beside the image.
int run_vimpack(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace hidden

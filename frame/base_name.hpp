// Output names derived from the input path.
#pragma once

#include <optional>
#include <string>

namespace frame {

// The path without its last four bytes (".dat" of "file.dat"), cut by count alone, so
// outputs land beside the input. None for a path of fewer than four bytes.
std::optional<std::string> base_name(const std::string& path);

// The folder part of `path`: up to and with its last separator ("disc/" of "disc/game.iso"),
// empty when it names a file of the working directory.
std::string folder_of(const std::string& path);

// Why a path has no base name, for messages.
constexpr const char* no_base_name = "path too short to name an output (fewer than four bytes)";

}  // namespace frame

// The one decision on whether a name read from an input may be written as a file.
#pragma once

#include <string_view>

namespace frame {

// Why `name` may not be written as a file directly inside an output folder, or null when
// it may. Refused: the empty name; "." and ".."; any name holding "/" or "\" (a separator
// on some platform, refused everywhere so that an input extracts the same everywhere).
// Every other byte is kept as it is: names from the game are written exactly.
const char* unsafe_file_name(std::string_view name);

}  // namespace frame

// The name a rebuilt file takes by default, beside its input.
#pragma once

#include <optional>
#include <string>

namespace rebuild {

// The base name, ".new" and the input's last four bytes ("game.dat" gives "game.new.dat").
// None when the path has no base name.
std::optional<std::string> rebuilt_name(const std::string& path);

}  // namespace rebuild

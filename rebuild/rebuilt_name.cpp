// The default name of a rebuilt file.
#include "rebuilt_name.hpp"

#include "base_name.hpp"

namespace rebuild {

std::optional<std::string> rebuilt_name(const std::string& path) {
    const std::optional<std::string> base = frame::base_name(path);
    if (!base) return std::nullopt;
    return *base + ".new" + path.substr(base->size());
}

}  // namespace rebuild

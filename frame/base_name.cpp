// The base name of an input path.
#include "base_name.hpp"

namespace frame {

std::optional<std::string> base_name(const std::string& path) {
    if (path.size() < 4) return std::nullopt;
    return path.substr(0, path.size() - 4);
}

std::optional<std::string> rebuilt_name(const std::string& path) {
    const std::optional<std::string> base = base_name(path);
    if (!base) return std::nullopt;
    return *base + ".new" + path.substr(base->size());
}

}  // namespace frame

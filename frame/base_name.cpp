// The base name of an input path.
#include "base_name.hpp"

namespace frame {

std::optional<std::string> base_name(const std::string& path) {
    if (path.size() < 4) return std::nullopt;
    return path.substr(0, path.size() - 4);
}

}  // namespace frame

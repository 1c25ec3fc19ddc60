// The base name of an input path.
#include "base_name.hpp"

#include "file_name.hpp"

namespace frame {

std::optional<std::string> base_name(const std::string& path) {
    if (path.size() < 4) return std::nullopt;
    return path.substr(0, path.size() - 4);
}

std::string folder_of(const std::string& path) {
    for (std::size_t at = path.size(); at > 0; --at) {
        if (is_path_separator(path[at - 1])) return path.substr(0, at);
    }
    return "";
}

}  // namespace frame

// The file name rule.
#include "file_name.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name == "." || name == "..") return "names a directory";
    if (name.find_first_of("/\\") != std::string_view::npos) return "holds a path separator";
    return nullptr;
}

}  // namespace frame

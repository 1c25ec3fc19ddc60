// The file name rule on Windows.
#include "file_name.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_windows_name(name); }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

const char* unsafe_top_folder(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of("/\\") + 1);
    if (name.size() == path.size() && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);  // "C:data"
    if (name.empty() || name == "." || name == "..") return nullptr;
    return unsafe_windows_name(name);
}

}  // namespace frame

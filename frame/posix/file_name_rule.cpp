// The file name rule on POSIX systems: every byte but the separators is a file name byte;
// a path that does not start with "/" starts at the current folder.
#include "file_name.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_name_anywhere(name); }

std::string file_name_key(std::string_view name) { return std::string(name); }

bool is_path_separator(char c) { return c == '/'; }

std::string absolute_path(std::string_view path) {
    if (!path.empty() && path[0] == '/') return std::string(path);
    std::string folder(256, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return std::string(path);
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder + '/' + std::string(path);
}

std::string joined_path(const std::string& folder, const std::string& name) { return folder + '/' + name; }

const char* unsafe_top_folder(std::string_view) { return nullptr; }

}  // namespace frame

// The file name rule on POSIX systems: every byte but the separators is a file name byte.
#include "file_name.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_name_anywhere(name); }

std::string file_name_key(std::string_view name) { return std::string(name); }

bool is_path_separator(char c) { return c == '/'; }

std::string joined_path(const std::string& folder, const std::string& name) { return folder + '/' + name; }

const char* unsafe_top_folder(std::string_view) { return nullptr; }

}  // namespace frame

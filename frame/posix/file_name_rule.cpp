// The file name rule on POSIX systems: every byte but the separators is a file name byte.
#include "file_name.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_name_anywhere(name); }

bool is_path_separator(char c) { return c == '/'; }

const char* unsafe_top_folder(std::string_view) { return nullptr; }

}  // namespace frame

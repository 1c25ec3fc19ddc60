// The file name rule on Windows.
#include "file_name.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_windows_name(name); }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string joined_path(const std::string& folder, const std::string& name) { return folder + '\\' + name; }

}  // namespace frame

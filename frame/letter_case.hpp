// Text compared and written without case, as ASCII has it: the names the tools compare so
// (code pages, a dump's extension, Windows' devices) are ASCII, and a byte beyond it is no
// letter of any one encoding.
#pragma once

#include <string>
#include <string_view>

namespace frame {

// `c` in lower case when it is an ASCII capital; any other byte as it is.
constexpr char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with every ASCII capital in lower case.
std::string lower_case(std::string_view text);

// Whether `a` and `b` are the same text but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace frame

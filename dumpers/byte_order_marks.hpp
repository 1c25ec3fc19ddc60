// The byte-order marks an editor may write in front of a text file it saves: a table or a
// dump is read with them in mind.
#pragma once

#include <string_view>

namespace dumpers {

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16_little_endian_mark = "\xFF\xFE";
constexpr std::string_view utf16_big_endian_mark = "\xFE\xFF";

}  // namespace dumpers

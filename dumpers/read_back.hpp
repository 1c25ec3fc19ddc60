// What a changed string's new bytes read as: the dump reads bytes by the longest entry
// at each place, so bytes encoded apart may read back joined (a byte typed "<$81>" and the
// character after it, read as one of a code page's pairs).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "character_table.hpp"

namespace dumpers {

// The text `bytes` read as through `table`, when it is not `typed`, the text they were
// encoded from; none when it is. A "<$XX>" typed stands for its byte, so it is compared
// as the dump shows that byte alone ("A" for a byte that an entry gives "A"); line ends as
// same_but_line_ends compares them.
std::optional<std::string> misread(const CharacterTable& table, std::string_view typed, std::string_view bytes,
                                   bool folded);

}  // namespace dumpers

// A dump that an editor read in a Windows code page and saved as UTF-8. An editor decodes
// the whole file in one code page, so every string that was not ASCII changed, though
// nobody edited it: put back, each would show as other characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "character_table.hpp"
#include "code_page.hpp"
#include "input.hpp"
#include "script_layout.hpp"

namespace dumpers {

struct Reencoding {
    frame::CodePage page;
    std::size_t strings;  // the changed strings that are not ASCII, every one re-encoded
    // Whether one of their originals is bytes that are not UTF-8: the page's text, which
    // --encoding reads, rather than UTF-8 text re-encoded.
    bool page_bytes;
};

// The code page in which every changed string of `edited` (the dump's strings, in dump
// order) that holds a byte above 7F is its original read in that page and written as
// UTF-8, line ends as one kind (`folded` as for place_strings); none when one such string
// is not, or there is none. The original is the script's bytes, or with a `table` their
// text through it (itself UTF-8: an editor that re-encodes it makes "é" "Ã©"). The pages
// tried, in order, are those an editor on Windows reads a file in that is not UTF-8:
// Windows-1252, code page 932, Windows-1250 and Windows-1251.
std::optional<Reencoding> find_reencoding(const frame::Input& input, const ScriptLayout& layout,
                                          const std::vector<std::string_view>& edited, bool folded,
                                          const CharacterTable* table = nullptr);

}  // namespace dumpers

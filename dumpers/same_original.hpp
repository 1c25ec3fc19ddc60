// One translation for one line: strings whose original text is the same, put in as
// different texts (the same line translated two ways, or translated in one place only).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "character_table.hpp"
#include "input.hpp"
#include "script_layout.hpp"
#include "string_placement.hpp"

namespace dumpers {

struct DifferentTranslations {
    // One message for each group, in dump order of its first string: the original, each
    // text it became and where (up to most_groups of them).
    static constexpr std::size_t most_groups = 100;
    static constexpr std::size_t most_places = 5;  // listed for each text
    std::vector<std::string> groups;
    std::size_t count = 0;
};

// The groups among strings whose original bytes equal a changed string's. `edited` are the
// dump's texts, in dump order, in `dump` (for line numbers); with a `table`, originals are
// shown as their text. Costs 8 bytes a string (the hash of its original and its index).
DifferentTranslations different_translations(const frame::Input& input, const ScriptLayout& layout,
                                             std::string_view dump, const std::vector<std::string_view>& edited,
                                             const std::vector<PlacedString>& changed, const CharacterTable* table);

}  // namespace dumpers

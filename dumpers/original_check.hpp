// The originals of a dump made with them, checked against the script: an editor's
// replace-all changes them with the strings, and the translator should know.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "character_table.hpp"
#include "dump_reader.hpp"
#include "input.hpp"
#include "script_layout.hpp"

namespace dumpers {

struct ChangedOriginals {
    static constexpr std::size_t most = 100;
    std::vector<DumpFault> first;  // up to `most`, in dump order, each a note
    std::size_t count = 0;
};

// The strings of `edited` (views into `dump`, which has originals) whose original's lines
// are not the script's string as the dump shows it (line ends as one kind; `folded` when
// the dump's CR LF were read as LF), or were removed.
ChangedOriginals changed_originals(const frame::Input& input, const ScriptLayout& layout, std::string_view dump,
                                   const std::vector<std::string_view>& edited, bool folded,
                                   const CharacterTable* table);

}  // namespace dumpers

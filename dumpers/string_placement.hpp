// Where the changed strings of an edited dump go in the new script.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character_table.hpp"
#include "dump_reader.hpp"
#include "input.hpp"
#include "rebuilt_output.hpp"
#include "script_layout.hpp"

namespace dumpers {

struct PlacedString {
    const ScriptString* string;
    bool moved;
    std::uint64_t position;  // where it now lies
};

struct Placement {
    // The input with changed strings and offsets replaced, and the moved strings,
    // 0-terminated, after its end.
    rebuild::RebuiltOutput output;
    std::vector<PlacedString> changed;  // in dump order
    // Moved strings that point at the copy of an earlier one of the same bytes, and the
    // bytes (with their 0 bytes) that saved.
    std::size_t shared = 0;
    std::uint64_t saved = 0;
    std::optional<DumpFault> fault;  // when set, nothing may be written
    // Every character the table cannot encode, in dump order: the first of them (up to
    // most_unencodable), and how many there are. Any at all, and nothing may be written.
    static constexpr std::size_t most_unencodable = 100;
    std::vector<DumpFault> unencodable;
    std::size_t unencodable_count = 0;
};

// Compares each edited string with the script's, line ends as one kind (CR LF and LF alike,
// so a string an editor only re-ended keeps the script's bytes), and places those that changed:
//   in place when it and its 0 fit in the old string's bytes and 0 and no other byte the
//   walk reads lies there: the rest of the old space becomes zeros;
//   otherwise after the end of the input, 0-terminated, its offset field rewritten to
//   reach it (refused when the field is shared, when no 32-bit offset reaches that far, or
//   when the script is cut off by its end: what follows would continue what was cut off);
//   moved strings of the same bytes all point at the first one's copy.
// A changed string that holds "<end>", a blank line and "<start>" where the script's
// string did not is refused as one that looks like an added string. `dump` is the text
// the strings lie in, for line numbers; `folded` when its CR LF were read as LF (undo_editor).
// With a `table`, strings are compared as their text through it, and a changed one is put
// in as the table encodes it, refused where it holds what the table cannot encode: every
// such character of every string is found before the run is refused.
// With `refit`, each changed string is put in as the text it gives for it (a line broken
// again), which needs to last only until the next call; faults name the typed string's line.
using Refit = std::function<std::string_view(const ScriptString& string, std::string_view typed)>;
Placement place_strings(const frame::Input& input, const ScriptLayout& layout, std::string_view dump,
                        const std::vector<std::string_view>& edited, bool folded, const CharacterTable* table = nullptr,
                        const Refit& refit = {});

}  // namespace dumpers

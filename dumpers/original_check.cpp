// Checking a dump's originals against its script.
#include "original_check.hpp"

#include <algorithm>

#include "byte_reader.hpp"
#include "dump_originals.hpp"
#include "line_ends.hpp"

namespace dumpers {

// Compares in the order visit_in_position_order gives, keeping only the indices that differ, then
// sorts them so the messages follow dump order. Each view in `edited` must point into `dump` and
// stand at its string's index in `layout.strings`, since both are reached by the same `i`.
ChangedOriginals changed_originals(const frame::Input& input, const ScriptLayout& layout, std::string_view dump,
                                   const std::vector<std::string_view>& edited, bool folded,
                                   const CharacterTable* table) {
    frame::ByteReader reader(input);
    std::vector<std::size_t> changed;
    visit_in_position_order(layout, [&](std::size_t i) {
        const std::optional<std::string> original = original_above(dump, edited[i]);
        const std::string bytes = string_bytes(reader, layout.strings[i]);
        // A string with no original above it counts as changed without any comparison.
        if (!original || !same_but_line_ends(table ? table->text_of(bytes) : bytes, *original, folded)) {
            changed.push_back(i);
        }
        return true;
    });
    std::sort(changed.begin(), changed.end());
    ChangedOriginals found;
    // The count is taken before the list is cut: with 250 changed strings, `count` is 250 and
    // `first` holds 100.
    found.count = changed.size();
    for (const std::size_t i : changed) {
        if (found.first.size() == ChangedOriginals::most) break;
        const ScriptString& string = layout.strings[i];
        const bool removed = !original_above(dump, edited[i]);
        // Pointer subtraction gives the byte offset only because the view lies inside `dump`.
        const std::size_t at = static_cast<std::size_t>(edited[i].data() - dump.data());
        found.first.push_back(
            {line_at(dump, at), string.section, string.number,
             removed ? "its original's lines (\"//\") above it were removed; the string is read all the same"
                     : "its original's lines (\"//\") above it are no longer the script's string (an "
                       "editor's replace-all?); the string is read all the same"});
    }
    return found;
}

}  // namespace dumpers

// The dumper's text of a script's sections, made from the script's strings when an edited
// dump is to be compared with it, so that no whole dump is ever built in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "character_table.hpp"
#include "dump_reader.hpp"
#include "input.hpp"
#include "script_layout.hpp"

namespace dumpers {

class ScriptDumperText final : public DumperText {
public:
    // `folded`: the edited dump's CR LF line ends were read as LF (undo_editor), so the
    // strings are compared as that left them. With a `table`, a string's text is its text
    // through the table. With `originals`, each string's original's lines stand above it.
    ScriptDumperText(const frame::Input& input, const ScriptLayout& layout, bool folded,
                     const CharacterTable* table = nullptr, bool originals = false);

    // A section's strings are read in position order, as the inserters read them, and
    // only as many bytes as the text from `at` could hold.
    std::optional<std::size_t> section_at(std::string_view text, std::size_t at, std::uint64_t section,
                                          std::vector<std::string_view>& strings) const override;

private:
    const frame::Input& input_;
    const ScriptLayout& layout_;
    bool folded_;
    const CharacterTable* table_;
    bool originals_;
    std::vector<std::size_t> first_string_;  // of each section, into layout_.strings
};

}  // namespace dumpers

// The dumper's text of a section, compared with an edited dump.
#include "dumper_text.hpp"

#include <algorithm>
#include <string>

#include "byte_reader.hpp"
#include "dump_originals.hpp"
#include "line_ends.hpp"
#include "string_reading.hpp"
#include "string_table.hpp"
#include "text_dump.hpp"

namespace dumpers {

ScriptDumperText::ScriptDumperText(const frame::Input& input, const ScriptLayout& layout, bool folded,
                                   const CharacterTable* table, bool originals)
    : input_(input), layout_(layout), folded_(folded), table_(table), originals_(originals) {
    // A running sum, so each section's strings are one contiguous run of layout_.strings: sizes 2,
    // 3, 1 give first strings 0, 2, 5.
    std::size_t first = 0;
    for (const std::uint32_t size : layout.section_sizes) {
        first_string_.push_back(first);
        first += size;
    }
}

std::optional<std::size_t> ScriptDumperText::section_at(std::string_view text, std::size_t at, std::uint64_t section,
                                                        std::vector<std::string_view>& strings) const {
    // Sections count from 1 and the vectors from 0. `at` must not lie past the end of `text`, or
    // the subtraction for `room` would wrap.
    const std::size_t first = first_string_[section - 1];
    const std::size_t count = layout_.section_sizes[section - 1];
    // Folding at most halves a string, and a table's text stands for at most so many bytes
    // a byte: strings longer than that cannot be in the text.
    const std::uint64_t room = std::uint64_t{text.size() - at} * (table_    ? table_->bytes_per_text_byte()
                                                                  : folded_ ? 2
                                                                            : 1);
    std::uint64_t length = 0;
    std::vector<std::uint64_t> by_position(count);
    for (std::size_t j = 0; j < count; ++j) {
        // The key carries the string's index within the section beside its position, so after the
        // sort index_of still tells which slot of `bytes` to fill.
        by_position[j] = string_key(layout_.strings[first + j].position, j);
        // Summed before anything is read, so a section too long for the rest of the text costs no
        // read of the script.
        if ((length += layout_.strings[first + j].length) > room) return std::nullopt;
    }
    sort_by_position(by_position);
    frame::ByteReader reader(input_);
    std::vector<std::string> bytes(count);
    for (const std::uint64_t key : by_position) {
        const std::size_t i = first + index_of(key);
        const ScriptString& string = layout_.strings[i];
        std::string& copy = bytes[i - first];
        const int fault = read_string(reader, string.position, [&](std::string_view piece) {
            // A piece may run past the string's end. With a length of 10 and 8 bytes copied, only
            // 2 of a 5-byte piece are taken, and the false returned then asks for no more.
            copy.append(piece.substr(0, static_cast<std::size_t>(string.length - copy.size())));
            return copy.size() < string.length;
        });
        // A string cut off by the end of its data keeps the bytes read so far and is compared as
        // such; other faults leave the section without a text.
        if (fault && fault != frame::error_cut_off) return std::nullopt;
        // The table comes before the folding because the dump's line ends were folded in text
        // already written through the table.
        if (table_) copy = table_->text_of(copy);
        if (folded_) fold_line_ends(copy);
    }
    // Collected apart from `strings`, so a mismatch at a later string leaves the caller's list
    // untouched.
    std::vector<std::string_view> found;
    for (const std::string& string : bytes) {
        if (originals_) {
            const std::string lines = original_lines(string);
            // substr cuts its result short at the end of the text, so a text that ends early
            // compares unequal. `at` moves only past what matched and so never passes the end,
            // where substr would throw.
            if (text.substr(at, lines.size()) != lines) return std::nullopt;
            at += lines.size();
        }
        if (text.substr(at, TextDump::string_start.size()) != TextDump::string_start) return std::nullopt;
        at += TextDump::string_start.size();
        if (text.substr(at, string.size()) != string) return std::nullopt;
        // The view is into `text`, not into `string`, which is gone when this returns.
        found.push_back(text.substr(at, string.size()));
        at += string.size();
        if (text.substr(at, TextDump::string_end.size()) != TextDump::string_end) return std::nullopt;
        at += TextDump::string_end.size();
    }
    strings.insert(strings.end(), found.begin(), found.end());
    return at;
}

}  // namespace dumpers

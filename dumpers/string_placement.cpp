// String placement.
#include "string_placement.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "byte_reader.hpp"
#include "line_ends.hpp"
#include "little_endian.hpp"
#include "string_reading.hpp"
#include "string_table.hpp"
#include "text_dump.hpp"

namespace dumpers {
namespace {

constexpr std::string_view between_strings = TextDump::between_strings;

bool same_bytes(frame::ByteReader& reader, const ScriptString& string, std::string_view edited) {
    if (string.length != edited.size()) return false;
    std::uint64_t done = 0;
    while (done < string.length) {
        const StringPiece piece = string_piece(reader, string.position + done);
        if (piece.bytes.empty() || edited.substr(done, piece.bytes.size()) != piece.bytes) return false;
        done += piece.bytes.size();
    }
    return true;
}

// Line ends are compared as one kind: an editor may have turned the script's CR LF into
// LF or the other way round, in a string nobody meant to change.
bool same_string(frame::ByteReader& reader, const ScriptString& string, std::string_view edited, bool folded,
                 const CharacterTable* table) {
    if (table) return same_but_line_ends(table->text_of(string_bytes(reader, string)), edited, folded);
    if (same_bytes(reader, string, edited)) return true;
    // Folding at most halves either side.
    if (string.length > 2 * std::uint64_t{edited.size()} || edited.size() > 2 * string.length) return false;
    return same_but_line_ends(string_bytes(reader, string), edited, folded);
}

bool holds_separator(frame::ByteReader& reader, const ScriptString& string, const CharacterTable* table) {
    const std::string bytes = string_bytes(reader, string);
    return (table ? table->text_of(bytes) : bytes).find(between_strings) != std::string::npos;
}

// Whether each string of the dump is the original's, compared in position order.
std::vector<bool> unchanged_strings(frame::ByteReader& reader, const ScriptLayout& layout,
                                    const std::vector<std::string_view>& edited, bool folded,
                                    const CharacterTable* table) {
    std::vector<bool> unchanged(layout.strings.size());
    visit_in_position_order(layout, [&](std::size_t i) {
        unchanged[i] = same_string(reader, layout.strings[i], edited[i], folded, table);
        return true;
    });
    return unchanged;
}

// The strings moved after the end of the input, each string of stored bytes (its text and
// 0 byte) kept once: strings whose new bytes are the same point at one copy.
class MovedStrings {
public:
    struct Copy {
        std::uint64_t position;
        bool shared;  // an earlier string's
    };

    explicit MovedStrings(std::uint64_t input_size) : input_size_(input_size) {}

    // Where a string's new bytes `text`, 0-terminated, would lie: the copy of an earlier
    // string of the same stored bytes, or else after all that is appended.
    Copy copy_for(std::string_view text) const {
        const auto [first, last] = copies_.equal_range(std::hash<std::string_view>{}(text));
        for (auto copy = first; copy != last; ++copy) {
            const std::string_view stored = std::string_view(bytes_).substr(copy->second);
            if (stored.size() > text.size() && stored[text.size()] == '\0' && stored.substr(0, text.size()) == text) {
                return {input_size_ + copy->second, true};
            }
        }
        return {input_size_ + bytes_.size(), false};
    }
    // A string now points at `copy`, which copy_for(text) gave: added unless shared.
    void point_at(std::string_view text, Copy copy) {
        if (copy.shared) {
            ++shared_;
            saved_ += text.size() + 1;
            return;
        }
        copies_.emplace(std::hash<std::string_view>{}(text), bytes_.size());
        bytes_.append(text);
        bytes_.push_back('\0');
    }

    std::size_t shared() const { return shared_; }
    std::uint64_t saved() const { return saved_; }
    std::string take() { return std::move(bytes_); }

private:
    const std::uint64_t input_size_;
    std::string bytes_;
    std::unordered_multimap<std::size_t, std::uint64_t> copies_;  // by the hash of a text, where it lies in bytes_
    std::size_t shared_ = 0;
    std::uint64_t saved_ = 0;
};

// A refused placement: what was placed is let go, the faults found kept.
void only_faults(Placement& placement) {
    std::vector<DumpFault> unencodable = std::move(placement.unencodable);
    const std::size_t count = placement.unencodable_count;
    placement = Placement{};
    placement.unencodable = std::move(unencodable);
    placement.unencodable_count = count;
}

// The line of byte `at` of `text`, the text put in for `typed` (a part of `dump`), for a
// fault: where a refit made another text, the typed string's first line.
std::uint64_t line_in(std::string_view dump, std::string_view typed, std::string_view text, std::size_t at) {
    const auto offset = static_cast<std::uint64_t>(typed.data() - dump.data());
    return line_at(dump, text.data() == typed.data() ? offset + at : offset);
}

// Adds the characters of `text`, put in for `typed`, that `table` has no entry for to the
// placement's faults.
void add_unencodable(const CharacterTable& table, std::string_view dump, const ScriptString& string,
                     std::string_view typed, std::string_view text, Placement& placement) {
    std::vector<CharacterTable::Unencodable> unencodable;
    const std::size_t room = Placement::most_unencodable - placement.unencodable.size();
    placement.unencodable_count += table.unencodable(text, room, unencodable);
    for (CharacterTable::Unencodable& character : unencodable) {
        placement.unencodable.push_back(
            {line_in(dump, typed, text, character.at), string.section, string.number, std::move(character.why)});
    }
}

// Puts a changed string's `new_bytes` over its old space when they fit there and nothing
// else reads it, else after the end of the input with its offset rewritten; or says why
// it cannot be put.
const char* put_string(const ScriptLayout& layout, const ScriptString& string, std::string_view new_bytes,
                       MovedStrings& moved, Placement& placement) {
    const rebuild::ByteRange space = string.space();
    const bool fits = new_bytes.size() + 1 <= space.end - space.begin;
    if (fits && layout.occupied.count_overlapping(space) == 1) {
        std::string bytes(new_bytes);
        bytes.resize(space.end - space.begin, '\0');
        placement.output.pieces.push_back({string.position, bytes.size(), nullptr, std::move(bytes)});
        placement.changed.push_back({&string, false, string.position});
        return nullptr;
    }
    if (layout.cut_off) {
        return "does not fit in place, and the script is cut off by the end of the input, so "
               "what is put after its end would become part of what was cut off";
    }
    // Its own table entry holds the field; anything else there would change with it.
    if (layout.occupied.count_overlapping({string.field_at, string.field_at + 4}) != 1) {
        return "does not fit in place, and its offset is shared with other bytes, so it cannot be moved";
    }
    const MovedStrings::Copy copy = moved.copy_for(new_bytes);
    const std::optional<std::uint32_t> offset = offset_to(string.base, copy.position);
    if (!offset) return "does not fit in place, and no 32-bit offset reaches the end of the file";
    placement.output.pieces.push_back({string.field_at, 4, nullptr, frame::u32le_bytes(*offset)});
    moved.point_at(new_bytes, copy);
    placement.changed.push_back({&string, true, copy.position});
    return nullptr;
}

// The pieces in the order of the bytes they cover, and the moved strings after the end of
// the input of `input_size` bytes.
void finish_output(Placement& placement, MovedStrings& moved, std::uint64_t input_size) {
    std::vector<rebuild::Piece>& pieces = placement.output.pieces;
    std::sort(pieces.begin(), pieces.end(),
              [](const rebuild::Piece& a, const rebuild::Piece& b) { return a.at < b.at; });
    placement.shared = moved.shared();
    placement.saved = moved.saved();
    std::string appended = moved.take();
    placement.output.size = input_size + appended.size();
    if (!appended.empty()) pieces.push_back({input_size, appended.size(), nullptr, std::move(appended)});
}

}  // namespace

Placement place_strings(const frame::Input& input, const ScriptLayout& layout, std::string_view dump,
                        const std::vector<std::string_view>& edited, bool folded, const CharacterTable* table,
                        const Refit& refit) {
    frame::ByteReader reader(input);
    Placement placement;
    MovedStrings moved(input.size());
    std::string_view typed, text;
    // Refuses `string` at byte `at` of its text.
    const auto refuse = [&](const ScriptString& string, std::size_t at, std::string why) {
        only_faults(placement);
        placement.fault = DumpFault{line_in(dump, typed, text, at), string.section, string.number, std::move(why)};
        return placement;
    };
    const std::vector<bool> unchanged = unchanged_strings(reader, layout, edited, folded, table);
    for (std::size_t i = 0; i < layout.strings.size(); ++i) {
        const ScriptString& string = layout.strings[i];
        if (unchanged[i]) continue;
        typed = edited[i];
        text = refit ? refit(string, typed) : typed;
        if (text.find(between_strings) != std::string_view::npos && !holds_separator(reader, string, table)) {
            return refuse(string, 0, "holds \"<end>\", a blank line and \"<start>\", as if a string had been added");
        }
        CharacterTable::Encoded encoded;
        if (table && (encoded = table->bytes_of(text)).stop) {
            if (!encoded.no_entry) return refuse(string, *encoded.stop, encoded.why);
            // The rest of the strings are still looked through, for all the characters to
            // add to the table at once.
            add_unencodable(*table, dump, string, typed, text, placement);
            continue;
        }
        if (placement.unencodable_count > 0) continue;
        const std::string_view new_bytes = table ? std::string_view(encoded.bytes) : text;
        if (const char* why = put_string(layout, string, new_bytes, moved, placement)) return refuse(string, 0, why);
    }
    if (placement.unencodable_count > 0) {
        only_faults(placement);
        return placement;
    }
    finish_output(placement, moved, input.size());
    return placement;
}

}  // namespace dumpers

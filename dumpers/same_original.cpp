// Finding strings of one original put in as different texts.
#include "same_original.hpp"

#include <algorithm>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "string_reading.hpp"

namespace dumpers {
namespace {

// FNV-1a over a string's bytes, read in pieces.
std::uint64_t original_hash(frame::ByteReader& reader, const ScriptString& string) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    std::uint64_t left = string.length;
    (void)read_string(reader, string.position, [&](std::string_view piece) {
        // A piece may run past the string's end, so no more than the bytes still left are hashed.
        const std::size_t used = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        for (std::size_t k = 0; k < used; ++k) hash = (hash ^ static_cast<unsigned char>(piece[k])) * 0x100000001b3u;
        left -= used;
        // Returning false once `length` bytes are hashed stops the reading.
        return left > 0;
    });
    return hash;
}

// The lines of many places in a dump, counted in one pass from its start.
class Lines {
public:
    Lines(std::string_view dump, std::vector<std::size_t> offsets) : offsets_(std::move(offsets)) {
        std::sort(offsets_.begin(), offsets_.end());
        std::uint64_t line = 1;
        std::size_t counted = 0;
        for (const std::size_t offset : offsets_) {
            // Counting resumes where the previous offset stopped, so sorted offsets cost one scan
            // up to the last of them, and a repeated offset adds no lines.
            line += static_cast<std::uint64_t>(std::count(dump.begin() + static_cast<std::ptrdiff_t>(counted),
                                                          dump.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
            counted = offset;
            lines_.push_back(line);
        }
    }
    std::uint64_t of(std::size_t offset) const {
        // `offset` must be one of those given to the constructor: the search takes the position
        // found as a match without checking it.
        return lines_[static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) -
                                               offsets_.begin())];
    }

private:
    // Sorted, and parallel to `lines_`: the line of `offsets_[n]` is `lines_[n]`.
    std::vector<std::size_t> offsets_;
    std::vector<std::uint64_t> lines_;
};

}  // namespace

// Strings are first brought together by hash, then split by their actual bytes, so a hash
// collision cannot join two originals. Groups that hold a changed string and more than one text
// are sorted and cut to the limit, and only those kept get line numbers and a message.
DifferentTranslations different_translations(const frame::Input& input, const ScriptLayout& layout,
                                             std::string_view dump, const std::vector<std::string_view>& edited,
                                             const std::vector<PlacedString>& changed, const CharacterTable* table) {
    DifferentTranslations found;
    if (changed.empty()) return found;
    frame::ByteReader reader(input);
    // Each string's key: the hash of its original above its index, so that sorted keys give
    // the strings of each hash together, in dump order. The bits the index takes are lost
    // from the hash: strings of one key are compared by their bytes.
    const std::size_t count = layout.strings.size();
    // Finds the fewest bits that hold any index: for 5 strings, 5 >> 2 is 1 and 5 >> 3 is 0, so 3
    // bits, a mask of 7 and indices 0 to 4. The limit of 32 matches the 32-bit indices kept in the
    // groups.
    int index_bits = 1;
    while (index_bits < 32 && count >> index_bits != 0) ++index_bits;
    const std::uint64_t index_mask = (std::uint64_t{1} << index_bits) - 1;
    std::vector<std::uint64_t> keys(count);
    visit_in_position_order(layout, [&](std::size_t i) {
        // The shift drops the hash's top bits and leaves the low ones zero for the index, so no
        // two keys are equal and sorting breaks ties of hash by index.
        keys[i] = original_hash(reader, layout.strings[i]) << index_bits | i;
        return true;
    });
    std::sort(keys.begin(), keys.end());
    std::vector<bool> is_changed(count);
    for (const PlacedString& placed : changed) {
        // `placed.string` must point into `layout.strings`, as its distance from the start is used
        // as the index.
        is_changed[static_cast<std::size_t>(placed.string - layout.strings.data())] = true;
    }
    const auto index = [&](std::size_t k) { return static_cast<std::uint32_t>(keys[k] & index_mask); };
    std::vector<std::vector<std::uint32_t>> groups;  // each in dump order, of one original
    std::vector<std::uint32_t> run, rest;
    for (std::size_t first = 0, end = 0; first < count; first = end) {
        // `end` stops at the first key with another hash, and the next run starts there.
        for (end = first + 1; end < count && keys[end] >> index_bits == keys[first] >> index_bits;) ++end;
        if (end - first < 2) continue;
        run.clear();
        for (std::size_t k = first; k < end; ++k) run.push_back(index(k));
        // The run by original: those of the first one's bytes, then the rest again.
        while (run.size() > 1) {
            const std::string original = string_bytes(reader, layout.strings[run.front()]);
            std::vector<std::uint32_t> group;
            rest.clear();
            for (const std::uint32_t i : run) {
                // The front string joins its group without being read again, so each round removes
                // at least one string and the loop ends. With a run of 2, 5, 9, 11 where 2 and 9
                // share their bytes, the group is 2, 9 and the next round takes 5, 11.
                if (i == run.front() || string_bytes(reader, layout.strings[i]) == original) {
                    group.push_back(i);
                } else {
                    rest.push_back(i);
                }
            }
            const bool differ = std::any_of(group.begin(), group.end(),
                                            [&](std::uint32_t i) { return edited[i] != edited[group.front()]; });
            // One changed string is enough to report the whole group, its unchanged strings
            // included, which shows a line translated in one place only.
            if (differ && std::any_of(group.begin(), group.end(), [&](std::uint32_t i) { return is_changed[i]; })) {
                groups.push_back(std::move(group));
            }
            run.swap(rest);
        }
    }
    // Each group begins with its lowest index and no index is in two groups, so comparing the
    // vectors orders them by first string.
    std::sort(groups.begin(), groups.end());
    // Counted before the cut below, so `count` may exceed the number of messages.
    found.count = groups.size();
    groups.resize(std::min(groups.size(), DifferentTranslations::most_groups));
    const auto offset_of = [&](std::uint32_t i) { return static_cast<std::size_t>(edited[i].data() - dump.data()); };
    std::vector<std::size_t> offsets;
    for (const std::vector<std::uint32_t>& group : groups) {
        for (const std::uint32_t i : group) offsets.push_back(offset_of(i));
    }
    // Built from the kept groups alone, which are also the only ones whose lines are asked for
    // below.
    const Lines lines(dump, std::move(offsets));
    for (const std::vector<std::uint32_t>& group : groups) {
        const std::string original = string_bytes(reader, layout.strings[group.front()]);
        std::vector<std::string_view> texts;  // in the order first met
        for (const std::uint32_t i : group) {
            if (std::find(texts.begin(), texts.end(), edited[i]) == texts.end()) texts.push_back(edited[i]);
        }
        std::string message = "the original " + frame::quoted(table ? table->text_of(original) : original) +
                              " is put in as " + std::to_string(texts.size()) + " different texts:";
        for (const std::string_view text : texts) {
            // The texts are distinct, so only the first one equals `texts.front()` and goes
            // without the semicolon.
            message += (text == texts.front() ? " " : "; ") + frame::quoted(text) + " at ";
            std::size_t places = 0, more = 0;
            for (const std::uint32_t i : group) {
                if (edited[i] != text) continue;
                // `places` is already raised when the separator is chosen, so the comma starts at
                // the second place. A text found at 7 places lists 5 and ends with "and 2 more".
                if (places++ < DifferentTranslations::most_places) {
                    const ScriptString& string = layout.strings[i];
                    message += (places > 1 ? ", " : "") + std::string("line ") +
                               std::to_string(lines.of(offset_of(i))) + " (section " + std::to_string(string.section) +
                               ", string " + std::to_string(string.number) + ")";
                } else {
                    ++more;
                }
            }
            if (more > 0) message += " and " + std::to_string(more) + " more";
        }
        found.groups.push_back(std::move(message));
    }
    return found;
}

}  // namespace dumpers

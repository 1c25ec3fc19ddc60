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
        const std::size_t used = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        for (std::size_t k = 0; k < used; ++k) hash = (hash ^ static_cast<unsigned char>(piece[k])) * 0x100000001b3u;
        left -= used;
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
            line += static_cast<std::uint64_t>(std::count(dump.begin() + static_cast<std::ptrdiff_t>(counted),
                                                          dump.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
            counted = offset;
            lines_.push_back(line);
        }
    }
    std::uint64_t of(std::size_t offset) const {
        return lines_[static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) -
                                               offsets_.begin())];
    }

private:
    std::vector<std::size_t> offsets_;
    std::vector<std::uint64_t> lines_;
};

}  // namespace

DifferentTranslations different_translations(const frame::Input& input, const ScriptLayout& layout,
                                             std::string_view dump, const std::vector<std::string_view>& edited,
                                             const std::vector<PlacedString>& changed, const CharacterTable* table) {
    DifferentTranslations found;
    if (changed.empty()) return found;
    frame::ByteReader reader(input);
    std::vector<std::uint64_t> hashes(layout.strings.size());
    visit_in_position_order(layout, [&](std::size_t i) {
        hashes[i] = original_hash(reader, layout.strings[i]);
        return true;
    });
    std::vector<bool> is_changed(layout.strings.size());
    for (const PlacedString& placed : changed) {
        is_changed[static_cast<std::size_t>(placed.string - layout.strings.data())] = true;
    }
    // Every string by the hash of its original; a run of one hash is a group when one of
    // its strings changed.
    std::vector<std::uint32_t> members(layout.strings.size());
    for (std::size_t i = 0; i < members.size(); ++i) members[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(members.begin(), members.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return hashes[a] < hashes[b]; });
    std::vector<std::vector<std::uint32_t>> groups;  // each in dump order, of one original
    for (std::size_t first = 0, end = 0; first < members.size(); first = end) {
        for (end = first + 1; end < members.size() && hashes[members[end]] == hashes[members[first]];) ++end;
        if (end - first < 2 || std::none_of(members.begin() + static_cast<std::ptrdiff_t>(first),
                                            members.begin() + static_cast<std::ptrdiff_t>(end),
                                            [&](std::uint32_t i) { return is_changed[i]; })) {
            continue;
        }
        const std::string original = string_bytes(reader, layout.strings[members[first]]);
        std::vector<std::uint32_t> group;
        bool differ = false;
        for (std::size_t k = first; k < end; ++k) {
            if (k > first && string_bytes(reader, layout.strings[members[k]]) != original) continue;
            differ = differ || edited[members[k]] != edited[members[first]];
            group.push_back(members[k]);
        }
        if (differ) groups.push_back(std::move(group));
    }
    std::sort(groups.begin(), groups.end());
    found.count = groups.size();
    groups.resize(std::min(groups.size(), DifferentTranslations::most_groups));
    const auto offset_of = [&](std::uint32_t i) { return static_cast<std::size_t>(edited[i].data() - dump.data()); };
    std::vector<std::size_t> offsets;
    for (const std::vector<std::uint32_t>& group : groups) {
        for (const std::uint32_t i : group) offsets.push_back(offset_of(i));
    }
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
            message += (text == texts.front() ? " " : "; ") + frame::quoted(text) + " at ";
            std::size_t places = 0, more = 0;
            for (const std::uint32_t i : group) {
                if (edited[i] != text) continue;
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

// The dump reader: the section heads first, then the strings of each section.
#include "dump_reader.hpp"

#include <algorithm>

#include "byte_order_marks.hpp"
#include "dump_originals.hpp"
#include "line_ends.hpp"
#include "text_dump.hpp"

namespace dumpers {
namespace {

// The markup the dumper writes.
constexpr std::string_view end_of_string = TextDump::string_end;
constexpr std::string_view section_end = TextDump::section_end;
constexpr auto npos = std::string_view::npos;

std::string head(std::uint64_t section) { return TextDump::section_head(section); }
// A head as it follows the section before: that section's end, then the head.
std::string next_head(std::uint64_t section) { return std::string(section_end) + head(section); }

std::string quoted_head(std::uint64_t section) { return '"' + TextDump::section_name(section) + '"'; }

// The first occurrence of `piece` in text[from, limit), or npos.
std::size_t find_before(std::string_view text, std::string_view piece, std::size_t from, std::size_t limit) {
    if (limit < from || limit - from < piece.size()) return npos;
    return text.substr(0, limit).find(piece, from);
}

// The last occurrence of `piece` in text[from, limit), or npos.
std::size_t rfind_before(std::string_view text, std::string_view piece, std::size_t from, std::size_t limit) {
    if (limit < from || limit - from < piece.size()) return npos;
    const std::size_t found = text.rfind(piece, limit - piece.size());
    return found != npos && found >= from ? found : npos;
}

class Reader {
public:
    Reader(std::string_view text, const std::vector<std::uint32_t>& sizes, const DumperText& dumper, bool originals)
        : text_(text), sizes_(sizes), dumper_(dumper), framing_(originals) {}

    ReadDump read() {
        if (sizes_.empty()) {
            if (!text_.empty()) fault(0, 1, 0, "the script has no sections, but the dump is not empty");
            return finish();
        }
        // A head inside a string can make the sections ambiguous, or look like one too many.
        if (!find_sections()) {
            if (read_as_dumped()) fault_.reset();
            return finish();
        }
        for (std::uint64_t k = 1; k <= sizes_.size() && !fault_; ++k) read_section(k);
        if (!fault_) find_zero_bytes();
        return finish();
    }

private:
    // Sets bodies_[k] to section k+1's text between its head and its end; false, with the
    // fault set, when the heads do not give them in exactly one way.
    bool find_sections() {
        const std::uint64_t sections = sizes_.size();
        const std::string first = head(1);
        if (text_.substr(0, first.size()) != first) {
            fault(0, 1, 0, quoted_head(1) + " and a blank line expected at the start of the dump");
            return false;
        }
        std::vector<std::size_t> heads = {0};  // where each section's head begins
        std::size_t body = first.size();
        for (std::uint64_t k = 2; k <= sections; ++k) {
            const std::string piece = next_head(k);
            const std::size_t at = find_before(text_, piece, body, text_.size());
            if (at == npos) {
                fault(heads.back(), k, 0,
                      quoted_head(k) + " not found after section " + std::to_string(k - 1) +
                          ", which begins here; the script has " + std::to_string(sections) + " sections");
                return false;
            }
            bodies_.push_back({body, at});
            heads.push_back(at + section_end.size());
            body = at + piece.size();
        }
        const std::string extra = next_head(sections + 1);
        const std::size_t more = find_before(text_, extra, body, text_.size());
        if (more != npos) {
            fault(more + section_end.size(), sections + 1, 0,
                  "the script has only " + std::to_string(sections) + " sections");
            return false;
        }
        const bool ends =
            text_.size() >= body + section_end.size() && text_.substr(text_.size() - section_end.size()) == section_end;
        if (!ends) {
            fault(text_.size(), sections, 0,
                  "the dump does not end with the three newlines that close its last section");
            return false;
        }
        bodies_.push_back({body, text_.size() - section_end.size()});
        // As late as each head can lie: the same places, or a head also appears in a string.
        std::size_t limit = bodies_.back().second;
        for (std::uint64_t k = sections; k >= 2; --k) {
            const std::string piece = next_head(k);
            const std::size_t late = rfind_before(text_, piece, 0, limit);
            const std::size_t early = bodies_[k - 2].second;
            if (late != early) {
                fault(late + section_end.size(), k, 0,
                      quoted_head(k) + " appears more than once (also at line " +
                          std::to_string(line_at(text_, early + section_end.size())) + "): cannot tell where section " +
                          std::to_string(k - 1) + " ends");
                return false;
            }
            limit = late;
        }
        return true;
    }

    // Whether the whole dump is exactly the dumper's text, every string then taken from it.
    bool read_as_dumped() {
        std::vector<std::string_view> strings;
        std::size_t at = 0;
        for (std::uint64_t k = 1; k <= sizes_.size(); ++k) {
            const std::string piece = head(k);
            if (text_.substr(at, piece.size()) != piece) return false;
            const std::optional<std::size_t> end = dumper_.section_at(text_, at + piece.size(), k, strings);
            if (!end || text_.substr(*end, section_end.size()) != section_end) return false;
            at = *end + section_end.size();
        }
        if (at != text_.size()) return false;
        strings_ = std::move(strings);
        return true;
    }

    // Section `section`'s strings, or the fault that keeps them from being read in one way.
    void read_section(std::uint64_t section) {
        const auto [begin, end] = bodies_[section - 1];
        const std::uint32_t count = sizes_[section - 1];
        if (count == 0) {
            if (begin != end) fault(begin, section, 0, "the script's block has no strings, but the section holds text");
            return;
        }
        const std::optional<std::size_t> opened = framing_.opening(text_, begin, end);
        if (!opened) {
            fault(begin, section, 1, std::string(framing_.opening_name()) + " expected");
            return;
        }
        const std::size_t first = *opened;
        const bool closed = end >= first + end_of_string.size() &&
                            text_.substr(end - end_of_string.size(), end_of_string.size()) == end_of_string;
        // Where the last string ends; without the closing marker, the section's end, so that
        // a string before it whose end is missing is named first.
        const std::size_t last_end = closed ? end - end_of_string.size() : end;
        const std::optional<std::vector<StringFraming::Separator>> separators =
            earliest_separators(section, count, first, last_end);
        if (!separators) return;
        if (!closed) {
            fault(end, section, count, "\"<end>\" and a blank line expected at the end of the section");
            return;
        }
        const std::size_t ambiguous = first_ambiguous(*separators, first, last_end);
        if (ambiguous < separators->size()) {
            read_as_dumped_or_fault(section, *separators, ambiguous, first);
            return;
        }
        take_strings(*separators, first, last_end);
    }

    // A section whose separator `ambiguous` can lie in more than one place, which markers
    // inside its strings make: it is still read as the dumper wrote it when it is exactly
    // that text, and is a fault otherwise.
    void read_as_dumped_or_fault(std::uint64_t section, const std::vector<StringFraming::Separator>& separators,
                                 std::size_t ambiguous, std::size_t first) {
        const auto [begin, end] = bodies_[section - 1];
        if (dumper_.section_at(text_.substr(0, end), begin, section, strings_) == end) return;
        const std::size_t string_start = ambiguous == 0 ? first : separators[ambiguous - 1].end;
        fault(string_start, section, static_cast<std::uint32_t>(ambiguous + 1),
              "cannot tell where it ends: \"<end>\", a blank line and \"<start>\" appear more often than its "
              "section's " +
                  std::to_string(sizes_[section - 1]) + " strings need");
    }

    // Where each separator between the `count` strings of `section` from `first` to
    // `last_end` lies, as early as it can; none, with the fault set, when one is missing.
    std::optional<std::vector<StringFraming::Separator>> earliest_separators(std::uint64_t section, std::uint32_t count,
                                                                             std::size_t first, std::size_t last_end) {
        std::vector<StringFraming::Separator> early;
        std::size_t from = first;
        for (std::uint32_t j = 1; j < count; ++j) {
            const std::optional<StringFraming::Separator> at = framing_.first(text_, from, last_end);
            if (!at) {
                fault(from, section, j,
                      "its end is not found (\"<end>\", a blank line and the next \"<start>\"): the script's section " +
                          std::to_string(section) + " has " + std::to_string(count) + " strings");
                return std::nullopt;
            }
            early.push_back(*at);
            from = at->end;
        }
        return early;
    }

    // The first of the `early` separators that could lie later too (as late as each can
    // lie, before `last_end`), which is a marker inside a string; early.size() when each
    // can lie in one place only.
    std::size_t first_ambiguous(const std::vector<StringFraming::Separator>& early, std::size_t first,
                                std::size_t last_end) const {
        std::size_t limit = last_end;
        std::vector<std::size_t> late(early.size());
        for (std::size_t j = early.size(); j-- > 0;) {
            const std::optional<StringFraming::Separator> at = framing_.last(text_, first, limit);
            late[j] = at ? at->at : npos;
            limit = late[j];
        }
        std::size_t j = 0;
        while (j < early.size() && early[j].at == late[j]) ++j;
        return j;
    }

    // The strings from `first` to `last_end`, split at `separators`.
    void take_strings(const std::vector<StringFraming::Separator>& separators, std::size_t first,
                      std::size_t last_end) {
        std::size_t string_start = first;
        for (const StringFraming::Separator& separator : separators) {
            strings_.push_back(text_.substr(string_start, separator.at - string_start));
            string_start = separator.end;
        }
        strings_.push_back(text_.substr(string_start, last_end - string_start));
    }

    void find_zero_bytes() {
        std::size_t index = 0;
        for (std::uint64_t k = 1; k <= sizes_.size(); ++k) {
            for (std::uint32_t j = 1; j <= sizes_[k - 1]; ++j, ++index) {
                const std::string_view string = strings_[index];
                const std::size_t zero = string.find('\0');
                if (zero == npos) continue;
                fault(static_cast<std::size_t>(string.data() - text_.data()) + zero, k, j,
                      "holds a 0 byte, where the string would end");
                return;
            }
        }
    }

    void fault(std::size_t offset, std::uint64_t section, std::uint32_t string, std::string why) {
        fault_ = DumpFault{line_at(text_, offset), section, string, std::move(why)};
    }

    ReadDump finish() {
        if (fault_) return {{}, std::move(fault_)};
        return {std::move(strings_), std::nullopt};
    }

    std::string_view text_;
    const std::vector<std::uint32_t>& sizes_;
    const DumperText& dumper_;
    const StringFraming framing_;
    std::vector<std::pair<std::size_t, std::size_t>> bodies_;
    std::vector<std::string_view> strings_;
    std::optional<DumpFault> fault_;
};

}  // namespace

ReadDump read_dump(std::string_view text, const std::vector<std::uint32_t>& section_sizes, const DumperText& dumper,
                   bool originals) {
    return Reader(text, section_sizes, dumper, originals).read();
}

EditorChanges undo_editor(std::string& text) {
    EditorChanges changes;
    if (std::string_view(text).substr(0, utf8_byte_order_mark.size()) == utf8_byte_order_mark) {
        text.erase(0, utf8_byte_order_mark.size());
        changes.byte_order_mark = true;
    }
    std::size_t line_ends = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') return changes;
        ++line_ends;
    }
    if (line_ends == 0) return changes;
    fold_line_ends(text);
    changes.crlf = true;
    return changes;
}

const char* utf16_byte_order(std::string_view text) {
    if (text.substr(0, utf16_little_endian_mark.size()) == utf16_little_endian_mark) return "little-endian";
    if (text.substr(0, utf16_big_endian_mark.size()) == utf16_big_endian_mark) return "big-endian";
    return nullptr;
}

}  // namespace dumpers

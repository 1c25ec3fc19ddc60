// Measuring changed strings' lines and boxes, and breaking lines again to fit.
#include "text_fit.hpp"

#include <algorithm>
#include <cstdint>

#include "file_name.hpp"

namespace dumpers {

// Cuts a string into characters, each with a width and a kind, then checks widths per line and
// lines per box against the limits. The constructor works out the classes once, for the 256 single
// bytes and for each distinct table text. For each string fit() runs split, then wrap if asked,
// then measure, in that order, since they share characters_ and breaks_. DumpFit turns the reports
// into faults with line numbers of the dump.
TextFit::TextFit(const FitLimits& limits, const CharacterTable* table, const WidthTable* widths)
    : limits_(limits), table_(table), widths_(widths) {
    std::vector<std::string> end_tokens;
    if (table) end_tokens = table->end_tokens();
    const auto ends_box = [&end_tokens](std::string_view bytes) {
        return std::find(end_tokens.begin(), end_tokens.end(), bytes) != end_tokens.end();
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        Kind kind = Kind::plain;
        // With a table these classes serve "<$XX>" escapes, so 0A and 20 get no special meaning
        // here; an end token of one byte still ends a box.
        if (table) {
            if (ends_box(bytes)) kind = Kind::box_break;
        } else if (byte == '\n') {
            kind = Kind::line_break;
        } else if (byte == ' ') {
            kind = Kind::space;
        }
        byte_classes_[byte] = class_of(bytes, kind);
        // Must follow the general assignment, which would give CR a width: with CR LF line ends
        // each line would measure one wider, or CR would be reported as having no width.
        if (!table && byte == '\r') byte_classes_[byte] = {0, Kind::plain, true};  // half of a line end
    }
    if (!table) {
        line_break_ = "\n";
        return;
    }
    const std::vector<TableEntry> entries = table->entries();
    std::vector<std::pair<std::string_view, std::uint32_t>> keys;
    std::set<std::string_view> seen;
    for (const TableEntry& entry : entries) {
        const std::string_view text = entry.text;
        // The first entry with a given text sets its class; a later one with the same text is
        // passed over, even if its bytes have another width.
        if (text.empty() || !seen.insert(text).second) continue;
        const bool breaks_line = text.back() == '\n';
        if (breaks_line && line_break_.empty()) line_break_ = std::string(text);
        const Kind kind = breaks_line             ? Kind::line_break
                          : text == " "           ? Kind::space
                          : ends_box(entry.bytes) ? Kind::box_break
                                                  : Kind::plain;
        // The key's value is the index that the push_back below fills, so the two lines must stay
        // in this order.
        keys.emplace_back(text, static_cast<std::uint32_t>(classes_.size()));
        classes_.push_back(class_of(entry.bytes, kind));
    }
    texts_ = ByteTrie(std::move(keys));
}

// Breaks take no room, whatever the width table says. A character without a width gets 0 and
// measured false, so it adds nothing to its line and measure() reports it.
TextFit::Class TextFit::class_of(std::string_view bytes, Kind kind) const {
    if (kind == Kind::line_break || kind == Kind::box_break) return {0, kind, true};
    if (!widths_) return {1, kind, true};
    const std::optional<std::uint32_t> width = widths_->width_of(bytes);
    return {width.value_or(0), kind, width.has_value()};
}

void TextFit::split(std::string_view typed) {
    characters_.clear();
    for (std::size_t at = 0; at < typed.size();) {
        const std::string_view rest = typed.substr(at);
        const auto byte = static_cast<unsigned char>(rest[0]);
        Character character{at, 1, byte_classes_[byte]};
        if (table_) {
            const ByteTrie::Match match = texts_.longest(rest);
            if (match.length != 0) {
                character = {at, match.length, classes_[match.value]};
            } else if (const std::optional<unsigned char> escaped = escaped_byte(rest)) {
                character = {at, escape_size, byte_classes_[*escaped]};
            } else {
                // No entry holds it: the table cannot encode it, and the run is refused there.
                character = {at, std::max<std::size_t>(1, frame::utf8_character(rest).length), {0, Kind::plain, true}};
            }
        } else if (byte >= 0x80) {
            const std::size_t length = frame::utf8_character(rest).length;
            if (length > 1) character = {at, length, class_of(rest.substr(0, length), Kind::plain)};
        }
        characters_.push_back(character);
        at += character.size;
    }
}

// Greedy, line by line of the translator's: at the last space before the character that
// would cross the limit, or, in a text with no spaces at all (as CJK is written), before that
// character. A word wider than a line stays whole.
void TextFit::wrap() {
    breaks_.clear();
    const std::uint64_t limit = *limits_.line_width;
    const std::size_t count = characters_.size();
    const bool has_space = std::any_of(characters_.begin(), characters_.end(),
                                       [](const Character& character) { return character.of.kind == Kind::space; });
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first;
        while (end < count && characters_[end].of.kind != Kind::line_break &&
               characters_[end].of.kind != Kind::box_break) {
            ++end;
        }
        std::uint64_t width = 0, after_space = 0;
        constexpr std::size_t no_space = SIZE_MAX;
        std::size_t last_space = no_space;  // on the line so far
        for (std::size_t k = first; k < end; ++k) {
            const std::uint32_t wide = characters_[k].of.width;
            // A space may run past the limit without a break, since a later break can replace it.
            // With limit 5, "ab cd ef" reaches 6 at the second space; then e breaks there, and the
            // line kept is "ab cd".
            if (characters_[k].of.kind == Kind::space) {
                width += wide;
                last_space = k;
                after_space = 0;
                continue;
            }
            if (width + wide > limit) {
                if (last_space != no_space) {
                    breaks_.push_back({last_space, true});
                    // What follows the replaced space is already on the new line. With limit 4,
                    // "ab cde" crosses at d: the break takes index 2, width restarts at 1 for c,
                    // and d makes it 2.
                    width = after_space;
                    last_space = no_space;
                } else if (!has_space && width > 0) {
                    // Without the width test, a character wider than the limit would get a break
                    // before it at the start of a line and leave that line empty. has_space covers
                    // the whole text, so one space anywhere turns this branch off.
                    breaks_.push_back({k, false});
                    width = 0;
                }
            }
            width += wide;
            after_space += wide;
        }
        first = end + 1;
    }
}

void TextFit::measure(std::string_view typed, std::vector<Report>& reports) {
    const char* unit = widths_ ? " pixels" : " characters";
    std::uint64_t width = 0, lines = 1;
    std::size_t line_start = 0, box_start = 0;
    const auto end_line = [&](std::size_t line_end, std::size_t next) {
        if (limits_.line_width && width > *limits_.line_width) {
            const std::string text = quoted_part(typed.substr(line_start, line_end - line_start));
            const std::string limit = std::to_string(*limits_.line_width) + unit;
            reports.push_back({line_start, limits_.wrap ? "a word " + std::to_string(width) + unit + " wide, " + text +
                                                              ", left whole: wider than --line-width " + limit
                                                        : "a line " + std::to_string(width) + unit + " wide, " + text +
                                                              ", wider than --line-width " + limit});
        }
        width = 0;
        line_start = next;
    };
    const auto end_box = [&](std::size_t next) {
        if (limits_.lines && lines > *limits_.lines) {
            reports.push_back({box_start, "a box of " + std::to_string(lines) + " lines, more than --lines " +
                                              std::to_string(*limits_.lines)});
        }
        lines = 1;
        box_start = next;
    };
    std::size_t next_break = 0;
    for (std::size_t k = 0; k < characters_.size(); ++k) {
        const Character& character = characters_[k];
        const std::size_t after = character.at + character.size;
        if (next_break < breaks_.size() && breaks_[next_break].before == k) {
            const bool replaces = breaks_[next_break++].replaces;
            end_line(character.at, replaces ? after : character.at);
            ++lines;
            // A replaced space is gone from the fitted text, so its width is not added. A
            // character that is not replaced goes on below and opens the new line.
            if (replaces) continue;
        }
        if (!character.of.measured) {
            const std::string bytes(typed.substr(character.at, character.size));
            // unmeasured_ outlives the call, so the same bytes are reported for the first string
            // that has them and not again.
            if (unmeasured_.insert(bytes).second) {
                reports.push_back({character.at, frame::quoted(bytes) + " has no width: no line of the width table "
                                                                        "is its bytes, and it gives no default=N"});
            }
        }
        switch (character.of.kind) {
            case Kind::line_break:
                end_line(character.at, after);
                ++lines;
                break;
            case Kind::box_break:
                end_line(character.at, after);
                end_box(after);
                break;
            default:
                width += character.of.width;
        }
    }
    end_line(typed.size(), typed.size());
    end_box(typed.size());
}

// The reports' offsets are into typed even when the wrapped copy is returned, because DumpFit adds
// them to typed's own address to find the line.
std::string_view TextFit::fit(std::string_view typed, std::vector<Report>& reports) {
    split(typed);
    breaks_.clear();
    if (limits_.wrap && limits_.line_width) wrap();
    measure(typed, reports);
    if (breaks_.empty()) return typed;
    wrapped_.clear();
    std::size_t from = 0;
    for (const Break& at : breaks_) {
        const Character& character = characters_[at.before];
        wrapped_.append(typed.substr(from, character.at - from)).append(line_break_);
        // For "ab cde" broken at index 2, "ab" and the line break are written, then from moves to
        // 3, which drops the space and leaves "cde" as the tail.
        from = at.replaces ? character.at + character.size : character.at;
    }
    wrapped_.append(typed.substr(from));
    return wrapped_;
}

std::uint64_t DumpFit::line_of(const char* at) {
    const std::size_t offset = static_cast<std::size_t>(at - dump_.data());
    // Reports of one string can go backwards: a box is reported at its start, after a line further
    // down in it. Such an offset is looked up separately, and the forward count stays where it
    // was.
    if (offset < counted_to_) return line_at(dump_, offset);
    line_ += static_cast<std::uint64_t>(std::count(dump_.begin() + static_cast<std::ptrdiff_t>(counted_to_),
                                                   dump_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    counted_to_ = offset;
    return line_;
}

Refit DumpFit::refit() {
    if (!fit_) return {};
    // The callback holds this object and must not outlive it. typed has to be a view into dump_,
    // as line_of subtracts the two addresses.
    return [this](const ScriptString& string, std::string_view typed) {
        reports_.clear();
        const std::string_view fitted = fit_->fit(typed, reports_);
        for (TextFit::Report& report : reports_) {
            faults_.push_back(
                {line_of(typed.data() + report.at), string.section, string.number, std::move(report.why)});
        }
        return fitted;
    };
}

}  // namespace dumpers

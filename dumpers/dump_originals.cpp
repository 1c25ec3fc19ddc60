// Originals beside the strings of a dump: written, framed and read back.
#include "dump_originals.hpp"

#include "text_dump.hpp"

namespace dumpers {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view start_marker = TextDump::string_start;
constexpr std::string_view end_of_string = TextDump::string_end;  // "<end>" and a blank line

// After the original's lines from `at` (each "//" to its LF), within `limit`.
std::size_t after_lines(std::string_view text, std::size_t at, std::size_t limit) {
    // Needs at <= limit, since the subtraction is unsigned. Testing the room left first keeps a
    // mark that crosses limit from counting.
    while (limit - at >= original_mark.size() && text.substr(at, original_mark.size()) == original_mark) {
        const std::size_t line_end = text.substr(0, limit).find('\n', at);
        // A line with no LF before limit is not passed: at stays on its "//", so opening() finds
        // no "<start>" there.
        if (line_end == npos) break;
        at = line_end + 1;
    }
    return at;
}

}  // namespace

// Even an empty text gives one line, "//" and an LF. A text "a" with an LF after it gives two,
// "//a" and "//", so the final LF can be read back.
std::string original_lines(std::string_view text) {
    std::string lines(original_mark);
    for (const char c : text) {
        lines += c;
        if (c == '\n') lines += original_mark;
    }
    return lines + "\n";
}

// The mark is written right after each LF and not at the start of a call, so the bytes may be
// split anywhere: "b" and then "c" in two calls still make one line "//bc".
void OriginalLines::overflow(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t line_end = bytes.find('\n', at);
        if (line_end == npos) {
            out_.write(bytes.substr(at));
            return;
        }
        out_.write(bytes.substr(at, line_end + 1 - at));
        out_.write(original_mark);
        at = line_end + 1;
    }
}

// The original's lines may be absent even in a dump with originals, as after_lines then returns at
// unchanged. With the lines "//two" and "//lines" above it, the string begins 6 + 8 + 7 = 21 bytes
// after at.
std::optional<std::size_t> StringFraming::opening(std::string_view text, std::size_t at, std::size_t limit) const {
    const std::size_t start = originals_ ? after_lines(text, at, limit) : at;
    if (limit - start < start_marker.size() || text.substr(start, start_marker.size()) != start_marker) {
        return std::nullopt;
    }
    return start + start_marker.size();
}

const char* StringFraming::opening_name() const {
    return originals_ ? "its original's lines (\"//\") and \"<start>\"" : "\"<start>\"";
}

std::optional<std::size_t> StringFraming::separator_end(std::string_view text, std::size_t at,
                                                        std::size_t limit) const {
    if (limit - at < end_of_string.size() || text.substr(at, end_of_string.size()) != end_of_string) {
        return std::nullopt;
    }
    return opening(text, at + end_of_string.size(), limit);
}

std::optional<StringFraming::Separator> StringFraming::first(std::string_view text, std::size_t from,
                                                             std::size_t limit) const {
    const std::string_view within = text.substr(0, limit);
    // Without originals a separator is one fixed text and can be searched for whole. With them its
    // middle varies, so only its "<end>" part is searched for and separator_end checks the rest.
    const std::string_view piece = originals_ ? end_of_string : TextDump::between_strings;
    for (std::size_t at = within.find(piece, from); at != npos; at = within.find(piece, at + 1)) {
        if (const std::optional<std::size_t> end = separator_end(text, at, limit)) return Separator{at, *end};
    }
    return std::nullopt;
}

std::optional<StringFraming::Separator> StringFraming::last(std::string_view text, std::size_t from,
                                                            std::size_t limit) const {
    const std::string_view within = text.substr(0, limit);
    const std::string_view piece = originals_ ? end_of_string : TextDump::between_strings;
    // Both tests come before limit - piece.size() is used below, which would wrap around on a
    // shorter range.
    if (limit < from || limit - from < piece.size()) return std::nullopt;
    // Steps back one byte at a time, with 0 handled apart because at - 1 would wrap to the end of
    // the text. A candidate whose "<start>" runs past limit is refused by separator_end.
    for (std::size_t at = within.rfind(piece, limit - piece.size()); at != npos && at >= from;
         at = at == 0 ? npos : within.rfind(piece, at - 1)) {
        if (const std::optional<std::size_t> end = separator_end(text, at, limit)) return Separator{at, *end};
    }
    return std::nullopt;
}

bool has_originals(std::string_view text, const std::vector<std::uint32_t>& section_sizes) {
    std::size_t at = TextDump::section_head(1).size();
    for (std::size_t k = 0; k < section_sizes.size(); ++k) {
        // A dump shorter than its heads would make substr throw, so at is held to the text's size
        // and the comparison is then false.
        if (section_sizes[k] > 0) return text.substr(std::min(at, text.size()), original_mark.size()) == original_mark;
        // k counts from 0 and heads from 1, so the section after index k is k + 2. For sizes 0 and
        // 3, at ends up past head 1, the section's end and head 2.
        at += TextDump::section_end.size() + TextDump::section_head(k + 2).size();
    }
    return false;
}

// The string must point into text itself, since its place is found by subtracting the two data
// pointers.
std::optional<std::string> original_above(std::string_view text, std::string_view string) {
    const std::size_t start = static_cast<std::size_t>(string.data() - text.data()) - start_marker.size();
    // The blank line nearest above belongs to the head or the string before, so the original's
    // lines begin right after it. When "<start>" stands there instead, there are none.
    const std::size_t blank = text.substr(0, start).rfind("\n\n");
    const std::size_t first = blank == npos ? 0 : blank + 2;
    if (first >= start) return std::nullopt;
    std::string original;
    for (std::size_t at = first; at < start;) {
        const std::size_t line_end = text.find('\n', at);
        if (at != first) original += '\n';
        // Relies on each line up to start having its mark and its LF, as opening() requires. For
        // "//two" at 0 the LF is at 5, and 5 - 0 - 2 = 3 bytes are taken.
        original.append(text.substr(at + original_mark.size(), line_end - at - original_mark.size()));
        at = line_end + 1;
    }
    return original;
}

}  // namespace dumpers

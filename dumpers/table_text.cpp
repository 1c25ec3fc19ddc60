// Reading a table file's bytes as UTF-8.
#include "table_text.hpp"

#include <algorithm>
#include <memory>

#include "byte_order_marks.hpp"
#include "diagnostics.hpp"
#include "file_name.hpp"
#include "line_ends.hpp"

namespace dumpers {
namespace {

// A non-empty `why` is what marks a text as refused: each_table_line returns it before walking any
// line.
TableText refused(std::uint64_t line, std::string why) { return {std::nullopt, 0, line, std::move(why)}; }

// The point's range picks one to four bytes, each after the first carrying six bits: 0x3042 gives
// E3 81 82. Surrogates are not checked for here, so from_utf16 pairs or refuses them before
// calling.
void append_utf8(std::uint32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// UTF-16 after its byte-order mark, as UTF-8; a surrogate without its other half, or an
// odd byte at the end, refuses the line it is on.
TableText from_utf16(std::string_view units, bool little_endian) {
    std::string text;
    // Reads two bytes, so `at + 1` must be inside `units`. Going through unsigned char keeps a
    // byte above 0x7F from turning negative and spoiling the other half.
    const auto unit_at = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(units[at]), second = static_cast<unsigned char>(units[at + 1]);
        return little_endian ? first | second << 8 : first << 8 | second;
    };
    const char* const order = little_endian ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
    for (std::size_t at = 0; at < units.size(); at += 2) {
        if (at + 1 == units.size()) {
            // The line is counted in the UTF-8 made so far, whose end is where reading stopped.
            return refused(line_at(text, text.size()), std::string("ends in half a character of ") + order);
        }
        std::uint32_t point = unit_at(at);
        if (point >= 0xD800 && point < 0xE000) {
            // With no whole unit left, `low` is 0, which the test below refuses like any other
            // unit that is not a low surrogate.
            const std::uint32_t low = at + 3 < units.size() ? unit_at(at + 2) : 0;
            if (point >= 0xDC00 || low < 0xDC00 || low >= 0xE000) {
                return refused(line_at(text, text.size()),
                               std::string("holds half a character of ") + order + " (a surrogate alone)");
            }
            // Each half gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
            // Passes the low half; the loop's own step passes the high one.
            at += 2;
        }
        append_utf8(point, text);
    }
    return {std::move(text), 0, std::nullopt, {}};
}

TableText from_code_page(std::string_view file, const frame::CodePage& page) {
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(page);
    if (!reader) {
        TableText read;
        // No one line is at fault, so none is given, and load_table_file's message then names only
        // the file.
        read.why = std::string("this system cannot read ") + page.name;
        return read;
    }
    std::string text;
    // `stop` is an offset into the file's own bytes, so the line is counted there and not in
    // `text`.
    if (const std::optional<std::size_t> stop = (*reader)->read(file, text)) {
        return refused(line_at(file, *stop), frame::quoted(file.substr(*stop, 1)) + " is not " + page.name);
    }
    return {std::move(text), 0, std::nullopt, {}};
}

// Why a file that is not UTF-8 is refused: with the option that reads it, for the code page
// its bytes read in whole (Shift-JIS, as tables made on Japanese systems are saved; else
// Windows-1252, which reads nearly any bytes).
std::string not_utf8(std::string_view file) {
    std::string hint = "windows-1252", saved_as = "Windows-1252";
    if (frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(frame::windows_932)) {
        std::string ignored;
        // Only whether the trial read reaches the end matters; its text is dropped. If the code
        // page cannot be opened, the Windows-1252 hint stands.
        if (!(*reader)->read(file, ignored)) hint = "shift_jis", saved_as = "Shift-JIS";
    }
    return "not UTF-8; if the table was saved as " + saved_as + ", add --table-encoding " + hint;
}

}  // namespace

TableText table_text(std::string_view file, const std::optional<frame::CodePage>& encoding) {
    const auto starts_with = [&file](std::string_view mark) { return file.substr(0, mark.size()) == mark; };
    // A UTF-16 mark is looked for first, so it wins over a named encoding.
    if (starts_with(utf16_little_endian_mark)) return from_utf16(file.substr(utf16_little_endian_mark.size()), true);
    if (starts_with(utf16_big_endian_mark)) return from_utf16(file.substr(utf16_big_endian_mark.size()), false);
    if (encoding) return from_code_page(file, *encoding);
    const std::size_t mark = starts_with(utf8_byte_order_mark) ? utf8_byte_order_mark.size() : 0;
    file.remove_prefix(mark);
    if (!frame::is_utf8(file)) {
        // Runs only to find which line to report. A line feed byte is never part of a longer UTF-8
        // character, so cutting there cannot make a good line look bad.
        for (std::size_t at = 0; at < file.size();) {
            const std::size_t end = std::min(file.find('\n', at), file.size());
            if (!frame::is_utf8(file.substr(at, end - at))) return refused(line_at(file, at), not_utf8(file));
            at = end + 1;
        }
    }
    // Nothing is converted: the lines are read from the caller's file, starting `mark` bytes in.
    return {std::nullopt, mark, std::nullopt, {}};
}

}  // namespace dumpers

// Reading a character table file.
#include "table_file.hpp"

#include <algorithm>
#include <deque>
#include <variant>
#include <vector>

#include "file_name.hpp"
#include "script_options.hpp"
#include "table_text.hpp"
#include "text_dump.hpp"
#include "whole_file.hpp"

namespace dumpers {
namespace {

// What a text may not hold: the dump's markers, and the start of a byte escape, would be
// read back as markup; a 0 byte would end the string; a CR would be taken for half a line
// end (the line break is an entry of its own).
constexpr std::string_view markup[] = {"<start>", "<end>", "<$"};
static_assert(TextDump::string_start == "<start>" && TextDump::string_end.substr(0, 5) == "<end>",
              "the markup a table's text may not hold");

}  // namespace

// A piece of a line, quoted for a message: at most 80 bytes of it (cut where a UTF-8
// character starts), then how long it is, so that a binary file given as a table makes
// a message of one short line.
std::string quoted_part(std::string_view part) {
    constexpr std::size_t most = 80;
    if (part.size() <= most) return frame::quoted(part);
    return frame::quoted(frame::utf8_prefix(part, most)) + "... (" + std::to_string(part.size()) + " bytes)";
}

std::variant<std::string, LineFault> hex_bytes(std::string_view hex) {
    if (hex.empty()) return LineFault{"no bytes before the text"};
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return hex_digit(c) >= 0; })) {
        return LineFault{quoted_part(hex) + " is not bytes written in hex digits"};
    }
    if (hex.size() % 2 != 0) return LineFault{quoted_part(hex) + " has an odd number of hex digits: a byte takes two"};
    std::string bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        bytes += static_cast<char>(hex_digit(hex[at]) * 16 + hex_digit(hex[at + 1]));
    }
    return bytes;
}

std::optional<TableFault> each_table_line(const TableText& read, std::string_view file, const TableLine& each) {
    if (!read.why.empty()) return TableFault{read.line.value_or(0), read.why};
    const std::string_view text = read.converted ? std::string_view(*read.converted) : file.substr(read.mark);
    std::uint64_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
        if (std::optional<LineFault> fault = each(line, number)) return TableFault{number, std::move(fault->why)};
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> bad_text(std::string_view text) {
    if (!frame::is_utf8(text)) return "its text is not UTF-8";
    if (text.find('\0') != std::string_view::npos) return "its text holds a 0 byte";
    if (text.find('\r') != std::string_view::npos) {
        return "its text holds a carriage return (a line break is written *HEX or HEX=\\n)";
    }
    for (const std::string_view mark : markup) {
        if (text.find(mark) != std::string_view::npos) {
            return "its text holds " + frame::quoted(mark) + ", which the dump reads as its own markup";
        }
    }
    return std::nullopt;
}

// One line, not blank and no comment: its entry; nothing for a line that makes none (bytes
// alone or with "=" and no text, a placeholder; the single byte 00, which ends every string
// and so is never in one); or why it cannot be read. `owned` keeps a text the line does not
// hold as it is (a labelled line break's).
std::variant<std::monostate, TableEntry, LineFault> read_entry(std::string_view line, std::uint64_t number,
                                                               std::deque<std::string>& owned) {
    constexpr std::string_view line_break = "\\n";  // as the table spells it
    constexpr auto npos = std::string_view::npos;
    const std::size_t equals = line.find('=');
    std::string_view hex = line.substr(0, equals), text = equals == npos ? "" : line.substr(equals + 1);
    const bool is_break = line[0] == '*', is_end = line[0] == '/' || line[0] == '\\';
    if (is_break || is_end) hex.remove_prefix(1);
    std::variant<std::string, LineFault> read_bytes = hex_bytes(hex);
    if (LineFault* fault = std::get_if<LineFault>(&read_bytes)) {
        if (equals == npos && !is_break && !is_end) return LineFault{"no \"=\" between the bytes and their text"};
        return std::move(*fault);
    }
    std::string& bytes = std::get<std::string>(read_bytes);
    if (bytes == std::string(1, '\0') || (!is_break && !is_end && text.empty())) return std::monostate{};
    if (is_break) {
        if (text.empty() || text == line_break) return TableEntry{std::move(bytes), "\n", number};
    } else if (text == line_break) {
        return TableEntry{std::move(bytes), "\n", number};
    }
    if (std::optional<std::string> bad = bad_text(text)) return LineFault{std::move(*bad)};
    // A line break with a label is shown as the label and then the break.
    if (is_break) text = owned.emplace_back(std::string(text) + "\n");
    return TableEntry{std::move(bytes), text, number, is_end};
}

// The first entry (by line) whose key, which `of` gives, an earlier one has.
template <typename Key>
std::optional<TableFault> first_repeated(const std::vector<TableEntry>& entries, Key of, const char* what) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!of(entries[i]).empty()) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bytewise_less(of(entries[a]), of(entries[b])); });
    std::optional<TableFault> first;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const TableEntry &earlier = entries[order[k - 1]], &later = entries[order[k]];
        if (of(earlier) != of(later) || (first && first->line < later.line)) continue;
        first = TableFault{later.line, std::string(what) + std::to_string(earlier.line)};
    }
    return first;
}

}  // namespace

ReadTable read_table(std::string_view file, const std::optional<frame::CodePage>& encoding) {
    // Held until the table is made: the entries' texts are views of it.
    const TableText read = table_text(file, encoding);
    std::vector<TableEntry> entries;
    std::deque<std::string> owned;
    const std::optional<TableFault> fault =
        each_table_line(read, file, [&](std::string_view line, std::uint64_t number) -> std::optional<LineFault> {
            std::variant<std::monostate, TableEntry, LineFault> entry = read_entry(line, number, owned);
            if (LineFault* refused = std::get_if<LineFault>(&entry)) return std::move(*refused);
            if (TableEntry* made = std::get_if<TableEntry>(&entry)) entries.push_back(std::move(*made));
            return std::nullopt;
        });
    if (fault) return {std::nullopt, fault};
    // A text may stand for several bytes (a character the font holds twice): each reads
    // as it, and the first line of a text is the one it is written as. Bytes that stand
    // for two texts would make the dump ambiguous.
    std::optional<TableFault> bytes = first_repeated(
        entries, [](const TableEntry& e) -> std::string_view { return e.bytes; },
        "its bytes have an entry already, at line ");
    if (bytes) return {std::nullopt, bytes};
    return {CharacterTable(std::move(entries)), std::nullopt};
}

std::optional<LoadedTable> load_table(const frame::Request& request, frame::Diagnostics& diagnostics) {
    const std::string* const encoding_name = request.value(table_encoding_option);
    std::optional<frame::CodePage> encoding;
    if (encoding_name && !(encoding = frame::code_page_named(*encoding_name))) {
        diagnostics.fail("--table-encoding " + frame::quoted(*encoding_name),
                         "not an encoding known here; the known ones are " + frame::code_page_names());
        return std::nullopt;
    }
    const std::string* const table_path = request.value(table_option);
    if (!table_path) {
        diagnostics.fail("--table-encoding", "names the encoding of the table file; give the table with --table FILE");
        return std::nullopt;
    }
    return load_table_file<CharacterTable>(
        *table_path, [&](std::string_view text) { return read_table(text, encoding); }, diagnostics);
}

}  // namespace dumpers

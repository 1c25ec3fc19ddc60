// Reading a character table file.
#include "table_file.hpp"

#include <algorithm>
#include <vector>

#include "file_name.hpp"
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

// The bytes written in hex, or why they cannot be read.
std::optional<std::string> hex_bytes(std::string_view hex, std::string& why) {
    if (hex.empty()) {
        why = "no bytes before the text";
    } else if (!std::all_of(hex.begin(), hex.end(), [](char c) { return hex_digit(c) >= 0; })) {
        why = frame::quoted(hex) + " is not bytes written in hex digits";
    } else if (hex.size() % 2 != 0) {
        why = frame::quoted(hex) + " has an odd number of hex digits: a byte takes two";
    } else {
        std::string bytes;
        for (std::size_t at = 0; at < hex.size(); at += 2) {
            bytes += static_cast<char>(hex_digit(hex[at]) * 16 + hex_digit(hex[at + 1]));
        }
        return bytes;
    }
    return std::nullopt;
}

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

// One line, not blank and no comment: its entry, or why it cannot be read.
std::optional<TableEntry> read_entry(std::string_view line, std::uint64_t number, std::string& why) {
    constexpr std::string_view line_break = "\\n";  // as the table spells it
    constexpr auto npos = std::string_view::npos;
    std::string_view hex, text;
    if (line[0] == '*') {
        hex = line.substr(1);
        text = line_break;
    } else if (line[0] == '/' || line[0] == '\\') {  // an end token, its label the text if any
        const std::size_t equals = line.find('=');
        hex = line.substr(1, equals == npos ? npos : equals - 1);
        text = equals == npos ? "" : line.substr(equals + 1);
    } else {
        const std::size_t equals = line.find('=');
        if (equals == npos) {
            why = "no \"=\" between the bytes and their text";
            return std::nullopt;
        }
        hex = line.substr(0, equals);
        text = line.substr(equals + 1);
        if (text.empty()) {
            why = "its text is empty";
            return std::nullopt;
        }
    }
    std::optional<std::string> bytes = hex_bytes(hex, why);
    if (!bytes) return std::nullopt;
    if (text == line_break) return TableEntry{std::move(*bytes), "\n", number};
    if (const std::optional<std::string> bad = bad_text(text)) {
        why = *bad;
        return std::nullopt;
    }
    return TableEntry{std::move(*bytes), text, number};
}

// The first entry (by line) whose bytes, or text, an earlier one has; `of` gives the key.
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

ReadTable read_table(std::string_view file) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (file.substr(0, byte_order_mark.size()) == byte_order_mark) file.remove_prefix(byte_order_mark.size());
    std::vector<TableEntry> entries;
    std::uint64_t number = 0;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = std::min(file.find('\n', at), file.size());
        std::string_view line = file.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
        std::string why;
        std::optional<TableEntry> entry = read_entry(line, number, why);
        if (!entry) return {std::nullopt, TableFault{number, why}};
        entries.push_back(std::move(*entry));
    }
    std::optional<TableFault> bytes = first_repeated(
        entries, [](const TableEntry& e) -> std::string_view { return e.bytes; },
        "its bytes have an entry already, at line ");
    std::optional<TableFault> text = first_repeated(
        entries, [](const TableEntry& e) -> std::string_view { return e.text; },
        "its text stands for other bytes already, at line ");
    if (bytes || text) {
        const TableFault& first = !text || (bytes && bytes->line < text->line) ? *bytes : *text;
        return {std::nullopt, first};
    }
    return {CharacterTable(std::move(entries)), std::nullopt};
}

std::optional<LoadedTable> load_table(const std::string& path, frame::Diagnostics& diagnostics) {
    frame::FileIdentity identity;
    const frame::Result<std::string> file = read_whole(path, identity);
    if (!file) {
        diagnostics.fail(frame::quoted(path), frame::read_fault_text(file.error()));
        return std::nullopt;
    }
    ReadTable read = read_table(*file);
    if (read.fault) {
        diagnostics.fail(frame::quoted(path) + ": line " + std::to_string(read.fault->line), read.fault->why);
        return std::nullopt;
    }
    return LoadedTable{std::move(*read.table), identity};
}

}  // namespace dumpers

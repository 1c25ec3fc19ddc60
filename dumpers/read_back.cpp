// Reading a changed string's new bytes back.
#include "read_back.hpp"

#include "line_ends.hpp"

namespace dumpers {
namespace {

// `typed` with each "<$XX>" as the dump shows the byte XX alone.
std::string with_escapes_read(const CharacterTable& table, std::string_view typed) {
    constexpr std::string_view escape = "<$";
    constexpr std::size_t escape_size = 5;  // "<$XX>"
    std::string text;
    std::size_t at = 0;
    for (std::size_t found; (found = typed.find(escape, at)) != std::string_view::npos;) {
        const int high = found + escape_size <= typed.size() ? hex_digit(typed[found + 2]) : -1;
        const int low = high >= 0 ? hex_digit(typed[found + 3]) : -1;
        if (low < 0 || typed[found + 4] != '>') break;  // encoding refused it already
        text.append(typed.substr(at, found - at));
        text += table.text_of(std::string(1, static_cast<char>(high * 16 + low)));
        at = found + escape_size;
    }
    text.append(typed.substr(at));
    return text;
}

}  // namespace

std::optional<std::string> misread(const CharacterTable& table, std::string_view typed, std::string_view bytes,
                                   bool folded) {
    std::string read = table.text_of(bytes);
    if (same_but_line_ends(read, with_escapes_read(table, typed), folded)) return std::nullopt;
    return read;
}

}  // namespace dumpers

// The file name rules.
#include "file_name.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "letter_case.hpp"

namespace frame {
namespace {

// Whether `name` opens a device on Windows: its part before the first dot, without the
// spaces that end it, is a device name.
bool names_a_device(std::string_view name) {
    // Without a dot, find gives npos and the whole name is the stem. "nul .txt" gives "nul ", then
    // "nul", which matches NUL.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (same_ignoring_case(stem, device)) return true;
    }
    // A port: COM or LPT and a digit, or a superscript 1, 2 or 3 (U+00B9, U+00B2, U+00B3).
    if (stem.size() < 4) return false;
    // The number is compared as bytes: a digit takes one, a superscript two in UTF-8. "COM10"
    // leaves "10", which is neither, so it is an ordinary name.
    const std::string_view port = stem.substr(0, 3), number = stem.substr(3);
    const bool digit = (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xc2\xb9" ||
                       number == "\xc2\xb2" || number == "\xc2\xb3";
    return digit && (same_ignoring_case(port, "COM") || same_ignoring_case(port, "LPT"));
}

// `path` absolute and lexically normal, each of its names keyed: what every spelling of one
// place has in common.
std::string place_key(std::string_view path) {
    const std::string absolute = absolute_path(path);
    std::vector<std::string> names;
    // Each round takes one element and the loop's own step passes the separator after it. On POSIX
    // "/a/./b//../c" keeps a, drops ".", adds b, drops the empty element, takes b back and adds c,
    // giving "/a/c".
    for (std::size_t at = 0; at <= absolute.size(); ++at) {
        const std::size_t start = at;
        while (at < absolute.size() && !is_path_separator(absolute[at])) ++at;
        const std::string_view name = std::string_view(absolute).substr(start, at - start);
        if (name == "..") {
            // At the root there is nothing to take back, so ".." there is ignored.
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(file_name_key(name));
        }
    }
    std::string key;
    for (const std::string& name : names) key += "/" + name;
    return key;
}

}  // namespace

bool same_place(std::string_view a, std::string_view b) { return place_key(a) == place_key(b); }

const char* unsafe_name_anywhere(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name == "." || name == "..") return "names a directory";
    if (name.find_first_of("/\\") != std::string_view::npos) return "holds a path separator";
    return nullptr;
}

const char* unsafe_windows_name(std::string_view name) {
    // Must come first: it refuses the empty name, on which the back() below would be undefined.
    if (const char* why = unsafe_name_anywhere(name)) return why;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast every name
        // beyond ASCII would be refused here.
        if (static_cast<unsigned char>(c) < 32) return "holds a control byte, which Windows refuses";
    }
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos) {
        return "holds one of <>:\"|?*, which Windows refuses";
    }
    if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a space, which Windows drops";
    if (names_a_device(name)) return "is a device name on Windows";
    if (!is_utf8(name)) return "is not valid UTF-8, which names must be on Windows";
    return nullptr;
}

Utf8Character utf8_character(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 lie past U+10FFFF: all get length 0.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) return {};
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. The
    // bytes E2 82 AC give 2, then 0x82, then 0x20AC.
    std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return {};
        point = (point << 6) | (next & 0x3F);
    }
    // Indexed by length, the least code point that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong; ED A0 80 gives the surrogate 0xD800.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
    return {length, point};
}

std::string_view utf8_prefix(std::string_view text, std::size_t most) {
    if (text.size() <= most) return text;
    // text[cut] is in range since the text is longer than `most`. If the cut falls inside a
    // character, the loop backs up to its lead byte: a three-byte character at bytes 1 to 3 with
    // `most` 3 leaves one byte.
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_character(text.substr(i)).length;
        // Length 0 must end the loop here, as the index would otherwise never advance.
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace frame

// The file name rules.
#include "file_name.hpp"

#include <cstddef>

namespace frame {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Whether `name` opens a device on Windows: its part before the first dot, without the
// spaces that end it, is a device name.
bool names_a_device(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (same_ignoring_case(stem, device)) return true;
    }
    if (stem.size() != 4) return false;
    const std::string_view port = stem.substr(0, 3);
    const char number = stem[3];
    const bool digit = (number >= '0' && number <= '9') || number == '\xb9' || number == '\xb2' ||
                       number == '\xb3';
    return digit && (same_ignoring_case(port, "COM") || same_ignoring_case(port, "LPT"));
}

}  // namespace

const char* unsafe_name_anywhere(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name == "." || name == "..") return "names a directory";
    if (name.find_first_of("/\\") != std::string_view::npos) return "holds a path separator";
    return nullptr;
}

const char* unsafe_windows_name(std::string_view name) {
    if (const char* why = unsafe_name_anywhere(name)) return why;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32) return "holds a control byte, which Windows refuses";
    }
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos) {
        return "holds one of <>:\"|?*, which Windows refuses";
    }
    if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a space, which Windows drops";
    if (names_a_device(name)) return "is a device name on Windows";
    return nullptr;
}

std::u16string windows_name_units(std::string_view name) {
    std::u16string units;
    units.reserve(name.size());
    for (const char c : name) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return units;
}

}  // namespace frame

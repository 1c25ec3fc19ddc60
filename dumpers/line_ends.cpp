// Line ends folded and compared, and lines counted.
#include "line_ends.hpp"

#include <algorithm>

namespace dumpers {
namespace {

// The byte at `at` as folding reads it, and how many bytes it takes there.
struct Unit {
    char byte;
    std::size_t width;
};
Unit unit_at(std::string_view text, std::size_t at) {
    if (crlf_at(text, at)) return {'\n', 2};
    return {text[at], 1};
}

}  // namespace

void fold_line_ends(std::string& text) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Unit unit = unit_at(text, at);
        text[kept++] = unit.byte;
        at += unit.width;
    }
    text.resize(kept);
}

bool same_but_line_ends(std::string_view script, std::string_view dumped, bool folded) {
    std::size_t i = 0, j = 0;
    while (i < script.size() && j < dumped.size()) {
        const Unit x = unit_at(script, i), y = folded ? Unit{dumped[j], 1} : unit_at(dumped, j);
        if (x.byte != y.byte) return false;
        i += x.width;
        j += y.width;
    }
    return i == script.size() && j == dumped.size();
}

std::uint64_t line_at(std::string_view text, std::uint64_t offset) {
    const std::string_view before =
        text.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size())));
    return 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
}

}  // namespace dumpers

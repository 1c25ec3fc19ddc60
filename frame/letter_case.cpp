// Text without case.
#include "letter_case.hpp"

namespace frame {

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = lower_case(c);
    return lower;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // Lowering keeps one byte per byte, so texts of different lengths can't match; past this test,
    // `i` is in range for both.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_case(a[i]) != lower_case(b[i])) return false;
    }
    return true;
}

}  // namespace frame

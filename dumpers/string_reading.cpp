// Reading strings in pieces through the reader's window.
#include "string_reading.hpp"

#include <cstring>

#include "errors.hpp"
#include "prefetch.hpp"

namespace dumpers {

// Finds how much of a string the reader's window holds from a position and whether the string ends
// there; callers advance by the piece's size until last is set. prefetch_at only looks at bytes
// already held.
StringPiece string_piece(frame::ByteReader& reader, std::uint64_t position) {
    if (position >= reader.size()) return {{}, true, frame::error_cut_off};
    const frame::Result<std::string_view> window = reader.window_from(position);
    if (!window) return {{}, true, window.error()};
    const std::string_view held = *window;
    if (const void* zero = std::memchr(held.data(), 0, held.size())) {
        return {held.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - held.data())), true, 0};
    }
    // With 100 bytes of input, 10 held from position 90 reach the end and are cut off; 5 held
    // leave more to read.
    const bool input_ends_here = position + held.size() >= reader.size();
    return {held, input_ends_here, input_ends_here ? frame::error_cut_off : 0};
}

void prefetch_at(const frame::ByteReader& reader, std::uint64_t position) {
    const std::string_view held = reader.held_from(position);
    if (!held.empty()) prefetch(held.data(), 1);
}

}  // namespace dumpers

// Strings read from a script through the reader's window: in pieces, so a string of any
// length costs no more memory than the window, and with a hint for those read next.
#pragma once

#include <cstdint>
#include <string_view>

#include "byte_reader.hpp"

namespace dumpers {

// One piece of the 0-terminated string at `position`: bytes up to its 0 byte, the end of
// the input or the end of the window, whichever comes first. `last` is set when the string
// ends within the piece: at its 0 byte, or with `fault` set, at the end of the input
// (error_cut_off) or at a read that failed. A position at or past the end gives an empty
// last piece, cut off.
struct StringPiece {
    std::string_view bytes;
    bool last;
    int fault;
};
StringPiece string_piece(frame::ByteReader& reader, std::uint64_t position);

// Reads the string at `position` piece by piece, handing each piece to `take`, which
// returns whether it wants more. Returns the last piece's fault: 0 when the string ended
// at its 0 byte, or when `take` stopped before its end.
template <typename Take>
int read_string_pieces(frame::ByteReader& reader, std::uint64_t position, Take&& take) {
    for (;;) {
        const StringPiece piece = string_piece(reader, position);
        const bool more = take(piece);
        if (piece.last) return piece.fault;
        if (!more) return 0;
        position += piece.bytes.size();
    }
}
// The same, handing `take` each piece's bytes only.
template <typename Take>
int read_string(frame::ByteReader& reader, std::uint64_t position, Take&& take) {
    return read_string_pieces(reader, position, [&take](const StringPiece& piece) { return take(piece.bytes); });
}

// Hints that the window's bytes at `position`, if it holds them, are read next; for
// strings read out of order through a large window.
void prefetch_at(const frame::ByteReader& reader, std::uint64_t position);

}  // namespace dumpers

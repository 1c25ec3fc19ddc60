// The text dump writer.
#include "text_dump.hpp"

#include <string>

namespace dumpers {

void TextDump::begin_section(std::uint64_t number) {
    out_.write("[FILE " + std::to_string(number) + "]\n\n");
}

int TextDump::dump_string(frame::ByteReader& strings, std::uint64_t position) {
    out_.write("<start>");
    for (;;) {
        const frame::ByteReader::StringPiece piece = strings.string_piece(position);
        out_.write(piece.bytes);
        if (piece.last) {
            out_.write("<end>\n\n");
            return piece.fault;
        }
        position += piece.bytes.size();
    }
}

void TextDump::end_section() { out_.write("\n\n\n"); }

}  // namespace dumpers

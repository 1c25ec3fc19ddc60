// The text dump writer.
#include "text_dump.hpp"
#include "string_reading.hpp"

#include <string>

namespace dumpers {

std::string TextDump::section_name(std::uint64_t number) { return "[FILE " + std::to_string(number) + "]"; }

std::string TextDump::section_head(std::uint64_t number) { return section_name(number) + "\n\n"; }

void TextDump::begin_section(std::uint64_t number) { out_.write(section_head(number)); }

int TextDump::dump_string(frame::ByteReader& strings, std::uint64_t position) {
    out_.write(string_start);
    int fault = 0;
    if (decoder_) {
        fault = read_string_pieces(strings, position, [this](const StringPiece& piece) {
            if (piece.last) {
                decoder_->write_last(piece.bytes, out_);
            } else {
                decoder_->write(piece.bytes, out_);
            }
            return true;
        });
    } else {
        fault = read_string(strings, position, [this](std::string_view piece) {
            out_.write(piece);
            utf8_.piece(piece);
            return true;
        });
        utf8_.end_string();
    }
    out_.write(string_end);
    return fault;
}

void TextDump::dump_string_bytes(std::string_view bytes) {
    out_.write(string_start);
    if (decoder_) {
        decoder_->write_last(bytes, out_);
    } else {
        out_.write(bytes);
        utf8_.string(bytes);
    }
    out_.write(string_end);
}

void TextDump::dump_strings(std::string_view framed) { out_.write(framed); }

void TextDump::end_section() { out_.write(section_end); }

}  // namespace dumpers

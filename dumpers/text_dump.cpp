// The text dump writer.
#include "text_dump.hpp"
#include "string_reading.hpp"

#include <string>

namespace dumpers {

std::string TextDump::section_head(std::uint64_t number) { return "[FILE " + std::to_string(number) + "]\n\n"; }

void TextDump::begin_section(std::uint64_t number) { out_.write(section_head(number)); }

int TextDump::dump_string(frame::ByteReader& strings, std::uint64_t position) {
    out_.write(string_start);
    int fault = 0;
    if (decoder_) {
        fault = read_string(strings, position, [this](std::string_view piece) {
            decoder_->write(piece, out_);
            return true;
        });
        decoder_->finish(out_);
    } else {
        fault = read_string(strings, position, [this](std::string_view piece) {
            out_.write(piece);
            return true;
        });
    }
    out_.write(string_end);
    return fault;
}

void TextDump::dump_string_bytes(std::string_view bytes) {
    out_.write(string_start);
    if (decoder_) {
        decoder_->write(bytes, out_);
        decoder_->finish(out_);
    } else {
        out_.write(bytes);
    }
    out_.write(string_end);
}

void TextDump::dump_strings(std::string_view framed) { out_.write(framed); }

void TextDump::end_section() { out_.write(section_end); }

}  // namespace dumpers

// The text dump writer.
#include "text_dump.hpp"

#include "dump_originals.hpp"
#include "string_reading.hpp"

#include <string>

namespace dumpers {

// Writes each string between its markers to the dump's sink, either as the bytes read or through
// the table decoder. dump_string and dump_string_bytes reach the text through write_text, which
// picks that route and, for the copy to edit, feeds the UTF-8 count. When originals are wanted,
// the same text goes out first through OriginalLines, uncounted, so a string is not counted twice.
std::string TextDump::section_name(std::uint64_t number) { return "[FILE " + std::to_string(number) + "]"; }

std::string TextDump::section_head(std::uint64_t number) { return section_name(number) + "\n\n"; }

void TextDump::begin_section(std::uint64_t number) { out_.write(section_head(number)); }

int TextDump::write_text(frame::ByteReader& strings, std::uint64_t position, ByteSink& out, bool counted) {
    if (decoder_) {
        return read_string_pieces(strings, position, [this, &out](const StringPiece& piece) {
            if (piece.last) {
                decoder_->write_last(piece.bytes, out);
            } else {
                decoder_->write(piece.bytes, out);
            }
            return true;
        });
    }
    const int fault = read_string(strings, position, [this, &out, counted](std::string_view piece) {
        out.write(piece);
        if (counted) utf8_.piece(piece);
        return true;
    });
    // Runs even after a failed read, so a character cut off at the end is counted here and does
    // not run on into the next string.
    if (counted) utf8_.end_string();
    return fault;
}

void TextDump::write_text(std::string_view bytes, ByteSink& out, bool counted) {
    if (decoder_) {
        decoder_->write_last(bytes, out);
        return;
    }
    out.write(bytes);
    if (counted) utf8_.string(bytes);
}

int TextDump::dump_string(frame::ByteReader& strings, std::uint64_t position) {
    if (originals_) {
        // This pass's result is dropped: the pass below reads the same position again, and its
        // result is the one returned.
        OriginalLines lines(out_);
        (void)write_text(strings, position, lines, false);
        lines.end();
    }
    out_.write(string_start);
    const int fault = write_text(strings, position, out_, true);
    out_.write(string_end);
    return fault;
}

void TextDump::dump_string_bytes(std::string_view bytes) {
    if (originals_) {
        OriginalLines lines(out_);
        write_text(bytes, lines, false);
        lines.end();
    }
    out_.write(string_start);
    write_text(bytes, out_, true);
    out_.write(string_end);
}

void TextDump::dump_strings(std::string_view framed) { out_.write(framed); }

void TextDump::end_section() { out_.write(section_end); }

}  // namespace dumpers

// The text dump writer.
#include "text_dump.hpp"

#include <string>

namespace dumpers {

void TextDump::begin_section(std::uint64_t number) {
    out_.write("[FILE " + std::to_string(number) + "]\n\n");
}

int TextDump::dump_string(frame::ByteReader& strings, std::uint64_t position) {
    out_.write("<start>");
    const int fault = strings.read_string(position, [this](std::string_view piece) {
        out_.write(piece);
        return true;
    });
    out_.write("<end>\n\n");
    return fault;
}

void TextDump::dump_string(std::string_view string) {
    out_.write("<start>");
    out_.write(string);
    out_.write("<end>\n\n");
}

void TextDump::end_section() { out_.write("\n\n\n"); }

}  // namespace dumpers

// The text dump both dumpers write: a numbered section per block, each string copied
// verbatim between "<start>" and "<end>".
//
//   [FILE 1]\n\n
//   <start>first string<end>\n\n
//   <start>second string<end>\n\n
//   \n\n\n
//   [FILE 2]\n\n ...
#pragma once

#include <cstdint>
#include <string_view>

#include "byte_reader.hpp"
#include "byte_sink.hpp"

namespace dumpers {

class TextDump {
public:
    explicit TextDump(frame::ByteSink& out) : out_(out) {}

    void begin_section(std::uint64_t number);
    // Copies the string at `position` of the input up to its 0 byte, in pieces, so a
    // string of any length is copied whole with bounded memory. No conversion and no
    // escaping: markers and newlines inside it are copied as they are. Returns 0, or why
    // it is short: cut off by the end of the input (what there is is copied), or a read
    // that failed.
    int dump_string(frame::ByteReader& strings, std::uint64_t position);
    // What frames each string. A caller that gathers strings in memory before writing them
    // frames them so, each string_start, its bytes, string_end, and writes them with
    // dump_strings().
    static constexpr std::string_view string_start = "<start>";
    static constexpr std::string_view string_end = "<end>\n\n";
    void dump_strings(std::string_view framed);
    void end_section();
    // Whether a write to the dump has failed: nothing more reaches it.
    bool failed() const { return out_.error() != 0; }

private:
    frame::ByteSink& out_;
};

}  // namespace dumpers

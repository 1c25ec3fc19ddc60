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
#include <string>
#include <string_view>

#include "byte_reader.hpp"
#include "byte_sink.hpp"

namespace dumpers {

class TextDump {
public:
    explicit TextDump(dumpers::ByteSink& out) : out_(out) {}

    void begin_section(std::uint64_t number);
    // Copies the string at `position` of the input up to its 0 byte, in pieces, so a
    // string of any length is copied whole with bounded memory. No conversion and no
    // escaping: markers and newlines inside it are copied as they are. Returns 0, or why
    // it is short: cut off by the end of the input (what there is is copied), or a read
    // that failed.
    int dump_string(frame::ByteReader& strings, std::uint64_t position);
    // The dump's markup, defined here only: for a caller that gathers strings in memory
    // before writing them (each string_start, its bytes, string_end, written with
    // dump_strings()), and for reading an edited dump back.
    static std::string section_head(std::uint64_t number);
    static constexpr std::string_view string_start = "<start>";
    static constexpr std::string_view string_end = "<end>\n\n";
    // One string's end and the next one's start, as they meet inside a section.
    static constexpr std::string_view between_strings = "<end>\n\n<start>";
    static constexpr std::string_view section_end = "\n\n\n";
    void dump_strings(std::string_view framed);
    void end_section();
    // Whether a write to the dump has failed: nothing more reaches it.
    bool failed() const { return out_.error() != 0; }

private:
    dumpers::ByteSink& out_;
};

static_assert(TextDump::between_strings.substr(0, TextDump::string_end.size()) == TextDump::string_end &&
                  TextDump::between_strings.substr(TextDump::string_end.size()) == TextDump::string_start,
              "between two strings: the end of one, the start of the next");

}  // namespace dumpers

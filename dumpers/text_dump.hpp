// The text dump both dumpers write: a numbered section per block, each string copied
// verbatim between "<start>" and "<end>", or as its text through a character table.
//
//   [FILE 1]\n\n
//   <start>first string<end>\n\n
//   <start>second string<end>\n\n
//   \n\n\n
//   [FILE 2]\n\n ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_reader.hpp"
#include "byte_sink.hpp"
#include "character_table.hpp"
#include "utf8_strings.hpp"

namespace dumpers {

class TextDump {
public:
    // With a `table`, strings are written as their text; the markup stays the same. With
    // `originals`, each string's text is written twice: above its "<start>" as its original's
    // lines (dump_originals.hpp), then as the copy to edit.
    explicit TextDump(dumpers::ByteSink& out, const CharacterTable* table = nullptr, bool originals = false)
        : out_(out), originals_(originals) {
        if (table) decoder_.emplace(*table);
    }

    void begin_section(std::uint64_t number);
    // Copies the string at `position` of the input up to its 0 byte, in pieces, so a
    // string of any length is copied whole with bounded memory. No conversion and no
    // escaping: markers and newlines inside it are copied as they are (or, with a table,
    // written as their text, in pieces too). Returns 0, or why
    // it is short: cut off by the end of the input (what there is is copied), or a read
    // that failed.
    int dump_string(frame::ByteReader& strings, std::uint64_t position);
    // The dump's markup, defined here only: for a caller that gathers strings in memory
    // before writing them (each string_start, its bytes, string_end, written with
    // dump_strings(), each string's bytes also to framed_string()), and for reading an edited
    // dump back.
    static std::string section_head(std::uint64_t number);
    // The head's name, "[FILE <number>]", as messages about a dump's sections quote it.
    static std::string section_name(std::uint64_t number);
    static constexpr std::string_view string_start = "<start>";
    static constexpr std::string_view string_end = "<end>\n\n";
    // One string's end and the next one's start, as they meet inside a section.
    static constexpr std::string_view between_strings = "<end>\n\n<start>";
    static constexpr std::string_view section_end = "\n\n\n";
    void dump_strings(std::string_view framed);
    void framed_string(std::string_view bytes) { utf8_.string(bytes); }
    // Whether strings are written as their bytes: only then may a caller frame them itself
    // for dump_strings(). Otherwise each string in memory goes to dump_string_bytes().
    bool verbatim() const { return !decoder_ && !originals_; }
    void dump_string_bytes(std::string_view bytes);
    void end_section();
    // Whether a write to the dump has failed: nothing more reaches it.
    bool failed() const { return !out_.status(); }
    // How many strings written as their bytes are not UTF-8.
    std::size_t not_utf8_strings() const { return utf8_.not_utf8(); }

private:
    // The string's text, through the table if there is one, to `out`; `counted` for the
    // copy to edit, whose bytes not_utf8_strings() counts (not the original's lines).
    int write_text(frame::ByteReader& strings, std::uint64_t position, ByteSink& out, bool counted);
    void write_text(std::string_view bytes, ByteSink& out, bool counted);

    dumpers::ByteSink& out_;
    bool originals_;
    std::optional<TableDecoder> decoder_;
    Utf8Strings utf8_;
};

static_assert(TextDump::between_strings.substr(0, TextDump::string_end.size()) == TextDump::string_end &&
                  TextDump::between_strings.substr(TextDump::string_end.size()) == TextDump::string_start,
              "between two strings: the end of one, the start of the next");

}  // namespace dumpers

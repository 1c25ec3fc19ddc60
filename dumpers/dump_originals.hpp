// A dump with each string's original beside it (--with-original): above each "<start>",
// the string as the dumper showed it, one line of it a line, each starting "//".
//
//   [FILE 1]\n\n
//   //first string\n
//   <start>first string<end>\n\n
//   //two\n
//   //lines\n
//   <start>two\nlines<end>\n\n
//
// The lines hold no blank line (each starts "//"), so no marker, head or blank line of
// the dump is ever read out of them; what they hold is never taken for a string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.hpp"

namespace dumpers {

constexpr std::string_view original_mark = "//";

// The original's lines of `text`, as they stand above its "<start>".
std::string original_lines(std::string_view text);

// Writes what it is given into `out` as an original's lines: "//" first, "//" after each
// LF; end() closes the last line.
class OriginalLines final : public ByteSink {
public:
    explicit OriginalLines(ByteSink& out) : out_(out) { out_.write(original_mark); }
    void end() { out_.write("\n"); }

protected:
    void overflow(std::string_view bytes) override;

private:
    ByteSink& out_;
};

// How a dump frames its strings: "<start>" and "<end>", with or without the originals'
// lines before each "<start>".
class StringFraming {
public:
    explicit StringFraming(bool originals) : originals_(originals) {}

    // Where the string begins when text[at, limit) opens one (its original's lines, then
    // "<start>"); none when it does not.
    std::optional<std::size_t> opening(std::string_view text, std::size_t at, std::size_t limit) const;
    // What opens a string, for a message.
    const char* opening_name() const;

    // One string's end and the next one's start: "<end>", a blank line, the next one's
    // original's lines, "<start>". From a place, there is one or none.
    struct Separator {
        std::size_t at, end;
    };
    // The first separator in text[from, limit), and the last.
    std::optional<Separator> first(std::string_view text, std::size_t from, std::size_t limit) const;
    std::optional<Separator> last(std::string_view text, std::size_t from, std::size_t limit) const;

private:
    std::optional<std::size_t> separator_end(std::string_view text, std::size_t at, std::size_t limit) const;

    bool originals_;
};

// Whether a dump holds originals: its first string (after the heads of the sections of no
// strings before it) starts with "//", where a dump without them has "<start>".
bool has_originals(std::string_view text, const std::vector<std::uint32_t>& section_sizes);

// The original above `string` (a view into `text`, just after its "<start>"), as its lines
// give it; none when the lines were removed.
std::optional<std::string> original_above(std::string_view text, std::string_view string);

}  // namespace dumpers

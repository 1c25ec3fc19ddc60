// Reading an edited text dump back against the script it was dumped from.
//
// The script fixes how many sections the dump has and how many strings each holds, so the
// dump is a known sequence of fixed text (heads, markers, blank lines) with one unknown
// string between each two pieces. Strings may hold markers and newlines: each piece is
// found twice, as early and as late as it can lie, and the dump is read only when both
// agree, which is when it can be read in exactly one way. Where they do not, a section
// that is exactly the dumper's text still reads as the dumper wrote it: the translator
// left it alone, and of all its readings that is the one the dumper meant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dumpers {

// Where and why a dump does not fit its script.
struct DumpFault {
    std::uint64_t line;     // from 1
    std::uint64_t section;  // from 1
    std::uint32_t string;   // from 1; 0 when the fault is the section's own
    std::string why;
};

struct ReadDump {
    std::vector<std::string_view> strings;  // into the text, in dump order
    std::optional<DumpFault> fault;         // when set, `strings` is empty
};

// What the dumper writes for each section of the script, asked only where the markers
// leave a dump ambiguous (so a dump that reads one way costs no second read of the script).
class DumperText {
public:
    virtual ~DumperText() = default;
    // When `text` from `at` begins with what the dumper writes between the head of section
    // `section` and its end, returns where that ends and appends the section's strings to
    // `strings`, as views into `text`; otherwise none, and `strings` is left as it was.
    virtual std::optional<std::size_t> section_at(std::string_view text, std::size_t at, std::uint64_t section,
                                                  std::vector<std::string_view>& strings) const = 0;
};

// Splits `text` into the strings of sections of `section_sizes` strings each. A section,
// or the whole dump, whose heads or markers could be read in more than one way is read
// as `dumper` wrote it when it is exactly that text, and is a fault otherwise. A string
// holding a 0 byte is a fault: the script's string would end there. With `originals`, each
// string has its original's lines above it (dump_originals.hpp), passed over.
ReadDump read_dump(std::string_view text, const std::vector<std::uint32_t>& section_sizes, const DumperText& dumper,
                   bool originals = false);

// What an editor did to a dump, undone in place: a UTF-8 byte-order mark in front is
// removed; line ends that are CRLF throughout (every LF follows a CR) become LF again,
// those inside strings too. A dump with some bare LFs is left as it is.
struct EditorChanges {
    bool byte_order_mark = false;
    bool crlf = false;
};
EditorChanges undo_editor(std::string& text);

// Which UTF-16 a dump was saved as, by the byte-order mark in front ("little-endian" for FF
// FE, "big-endian" for FE FF), or null: an editor's "Unicode" is no encoding a dump is read
// in.
const char* utf16_byte_order(std::string_view text);

}  // namespace dumpers

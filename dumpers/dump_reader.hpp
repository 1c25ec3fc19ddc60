// Reading an edited text dump back against the script it was dumped from.
//
// The script fixes how many sections the dump has and how many strings each holds, so the
// dump is a known sequence of fixed text (heads, markers, blank lines) with one unknown
// string between each two pieces. Strings may hold markers and newlines: each piece is
// found twice, as early and as late as it can lie, and the dump is read only when both
// agree, which is when it can be read in exactly one way.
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

// Splits `text` into the strings of sections of `section_sizes` strings each. A string
// holding a 0 byte is a fault: the script's string would end there.
ReadDump read_dump(std::string_view text, const std::vector<std::uint32_t>& section_sizes);

// The line of byte `offset` of `text`, from 1.
std::uint64_t line_at(std::string_view text, std::uint64_t offset);

// What an editor did to a dump, undone in place: a UTF-8 byte-order mark in front is
// removed; line ends that are CRLF throughout (every LF follows a CR) become LF again,
// those inside strings too. A dump with some bare LFs is left as it is.
struct EditorChanges {
    bool byte_order_mark = false;
    bool crlf = false;
};
EditorChanges undo_editor(std::string& text);

}  // namespace dumpers

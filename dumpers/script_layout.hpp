// Where a script's strings are, as the dumpers walk them: what the inserters check an
// edited dump against and place its strings by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.hpp"
#include "occupied_ranges.hpp"
#include "script_format.hpp"
#include "string_table.hpp"

namespace dumpers {

struct ScriptString {
    std::uint64_t section;  // from 1, as the dump numbers its sections
    std::uint32_t number;   // from 1 within its section
    std::uint64_t position;
    std::uint64_t length;    // up to its 0 byte or the end of the input
    bool terminated;         // its 0 byte is in the input
    std::uint32_t base;      // the offset field counts from here
    std::uint64_t field_at;  // its 32-bit offset, inside its table entry

    // The bytes the string owns: its own and its 0 byte.
    rebuild::ByteRange space() const { return {position, position + length + (terminated ? 1 : 0)}; }
};

struct ScriptLayout {
    std::vector<std::uint32_t> section_sizes;  // strings per section, in dump order
    std::vector<ScriptString> strings;         // in dump order
    // Every byte the walk reads: block records, block headers, table entries, strings with
    // their 0 bytes. Sealed.
    rebuild::OccupiedRanges occupied;
    // Something the walk reads runs to the end of the input and is cut off there: bytes put
    // after the end would become part of it.
    bool cut_off = false;
    // The block records name more strings than the script has room for table entries
    // (records share their blocks): the walk stopped there, and nothing is to be written.
    bool too_many = false;
};

// Walks `input` as the dumper of `format` does (the caller has accepted it), reporting
// what cannot be read as the dumper does. Keeps at most as many strings as the input holds
// 4-byte table entries, so that records sharing one block many times over cannot make its
// memory grow past the input's own measure (too_many). Fails with the first read that
// failed: the layout is then not whole.
frame::Result<ScriptLayout> read_layout(const frame::Input& input, const std::string& input_name,
                                        const ScriptFormat& format, frame::Diagnostics& diagnostics);

// The bytes of `string`, read through `reader` (up to a read that fails).
std::string string_bytes(frame::ByteReader& reader, const ScriptString& string);

// Calls `visit(i)` for the strings of `layout` by their index into `strings`, section by
// section and within each in position order, while it returns true: strings stored out of
// table order (as those an inserter moved are) would otherwise cost a window read each.
template <typename Visit>
void visit_in_position_order(const ScriptLayout& layout, Visit&& visit) {
    std::vector<std::uint64_t> by_position;
    std::size_t first = 0;
    for (const std::uint32_t count : layout.section_sizes) {
        by_position.clear();
        for (std::size_t j = 0; j < count; ++j) {
            by_position.push_back(string_key(layout.strings[first + j].position, j));
        }
        sort_by_position(by_position);
        for (const std::uint64_t key : by_position) {
            if (!visit(first + index_of(key))) return;
        }
        first += count;
    }
}

}  // namespace dumpers

// A block's string table: where it is, how its offsets lead to strings, and its strings
// dumped in table order whatever order the file stores them in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "byte_reader.hpp"
#include "text_dump.hpp"

namespace dumpers {

// What went wrong in one block, reported once when its section is closed.
struct BlockFaults {
    int header = 0;                  // its header could not be read whole
    int table = 0;                   // its string table ended early
    int string = 0;                  // why the first faulty string is short
    std::uint32_t first_string = 0;  // which one it is, from 1
    std::uint32_t faulty_strings = 0;

    // Counts a string that is short (`fault` not 0), keeping why the first one is.
    void note_string(std::size_t index, int fault) {
        if (fault && faulty_strings++ == 0) {
            string = fault;
            first_string = static_cast<std::uint32_t>(index + 1);
        }
    }
};

// Where a block's string positions are: `count` entries of `entry_size` bytes from
// `first_entry`, each holding at `offset_at` a 32-bit offset from `base`. A string lies at
// base + offset taken as a 32-bit sum, as the format defines it: an offset can reach back.
struct StringTable {
    std::uint64_t first_entry;
    std::uint64_t entry_size;
    std::uint64_t offset_at;
    std::uint32_t base;
    std::int16_t count;

    std::uint64_t entry(std::size_t index) const { return first_entry + index * entry_size; }
};

// The position of the string an offset leads to from `base`, and the offset that leads to
// a position (none for a position no 32-bit sum reaches): the one place that says how
// offsets are summed.
inline std::uint32_t string_position(std::uint32_t base, std::uint32_t offset) { return base + offset; }
std::optional<std::uint32_t> offset_to(std::uint32_t base, std::uint64_t position);

// Reads the table's offsets in table order, handing `take(index, position)` the position
// of each entry's string, up to the first entry not wholly in the input (a negative count
// gives none); why the table ended early goes to `faults.table`. The whole table is read
// before any of its strings, so its entries share windows.
template <typename Take>
void read_string_positions(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults, Take&& take) {
    const std::size_t count = static_cast<std::size_t>(std::max<int>(table.count, 0));
    for (std::size_t i = 0; i < count; ++i) {
        reader.seek(table.entry(i) + table.offset_at);
        const std::uint32_t offset = reader.u32le();
        if ((faults.table = reader.fault()) != 0) return;
        take(i, string_position(table.base, offset));
    }
}

// A string's sort key holds its position above its table index, so that sorted keys give
// the strings in position order, and those at one position in table order.
constexpr int string_index_bits = 15;
static_assert(std::uint32_t{INT16_MAX} < 1u << string_index_bits, "a table index fits below the position");
inline std::uint64_t string_key(std::uint32_t position, std::size_t index) {
    return std::uint64_t{position} << string_index_bits | index;
}
// The position alone: whatever the caller keeps above it is dropped.
inline std::uint32_t position_of(std::uint64_t key) { return static_cast<std::uint32_t>(key >> string_index_bits); }
inline std::size_t index_of(std::uint64_t key) {
    return static_cast<std::size_t>(key & ((1u << string_index_bits) - 1));
}

// Sorts keys made by string_key into position order, those at one position staying in the
// order given: how every reader of a block's strings takes them, so that strings stored
// out of table order (as those an inserter moved are) cost no window read each. `scratch`
// holds as many keys; without it the sort makes its own.
void sort_by_position(std::vector<std::uint64_t>& keys, std::uint64_t* scratch);
void sort_by_position(std::vector<std::uint64_t>& keys);

// How much of a block's strings stored out of table order is held at a time: with the
// rest of a run, it keeps the peak memory under 8 MiB.
constexpr std::size_t string_arena_size = 3584 * 1024;
static_assert(string_arena_size >= 32767 * sizeof(std::uint64_t), "the arena holds a table's sort keys");

// Where one string of a block stored out of table order lies, how long it is expected or
// found to be, and where it goes in the arena.
struct StringSlot {
    std::uint32_t position, length, place;
};

// Writes the strings of one block after another into a text dump, keeping its memory from
// block to block (the arena is taken at the first block stored out of table order).
class StringTableDump {
public:
    explicit StringTableDump(TextDump& dump) : dump_(dump) {}

    // Dumps the strings of a table in order, up to the first entry not wholly in the input
    // (a negative count dumps none), or until the dump fails. The whole table is read
    // first. When its strings are stored in table order each is dumped straight from the
    // reader's window. Otherwise no string may cost a window of its own: strings that all
    // lie within `string_arena_size` come in with one read; others are copied in position
    // order, a table-order run that fits that size at a time, and written from there in
    // table order.
    void dump(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults);

private:
    std::uint64_t* arena();

    TextDump& dump_;
    // Kept from block to block: a block's string positions as sort keys (position above
    // table index), a slot for each of its strings, and the arena.
    std::vector<std::uint64_t> keys_;
    std::vector<StringSlot> slots_;
    std::unique_ptr<std::uint64_t[]> arena_;
};

}  // namespace dumpers

// What the two dumpers share: a script format is a test of acceptance and a walk of its
// blocks into a text dump; the run around them is the same for both.
#pragma once

#include <string>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "text_dump.hpp"

namespace dumpers {

// What went wrong in one block, reported once when its section is closed.
struct BlockFaults {
    int header = 0;        // its header could not be read whole
    int table = 0;         // its string table ended early
    int string = 0;        // why the first faulty string is short
    std::uint32_t first_string = 0;   // which one it is, from 1
    std::uint32_t faulty_strings = 0;
};

// Dumps the strings of the block at byte `block`, reading its header, its string table
// and its strings through `reader`.
using BlockDumper = void (*)(frame::ByteReader& reader, std::uint32_t block, TextDump& dump,
                             BlockFaults& faults);

// How much of a block's strings stored out of table order is held at a time (see
// dump_strings): with the rest of a run, it keeps the peak memory under 8 MiB.
constexpr std::size_t string_arena_size = 3584 * 1024;

// Where a block's string positions are: `count` entries of `entry_size` bytes from
// `first_entry`, each holding at `offset_at` a 32-bit offset from `base`. A string lies at
// base + offset taken as a 32-bit sum, as the format defines it: an offset can reach back.
struct StringTable {
    std::uint64_t first_entry;
    std::uint64_t entry_size;
    std::uint64_t offset_at;
    std::uint32_t base;
    std::int16_t count;
};

// Dumps the strings of a table in order, up to the first entry not wholly in the input (a
// negative count dumps none), or until the dump fails. The whole table is read first. When
// its strings are stored in table order each is dumped straight from the reader's window.
// Otherwise no string may cost a window of its own: strings that all lie within
// `string_arena_size` come in with one read; others are copied in position order, a
// table-order run that fits that size at a time, and written from there in table order.
void dump_strings(frame::ByteReader& reader, const StringTable& table, TextDump& dump,
                  BlockFaults& faults);

struct ScriptFormat {
    // Printed on standard output, exactly, when the input is turned away.
    const char* rejection;
    // Whether the input is one to dump; `read_error` is set when that could not be read.
    bool (*accepts)(const frame::Input& input, int& read_error);
    BlockDumper dump_block;
};

// Both script layouts open with 32-byte block records whose first word is a block's
// offset; the first word also gives the block count, (first word - 32) / 32, in unsigned
// 32-bit arithmetic.
std::uint32_t block_count(std::uint32_t first_word);

// One section per block record, numbered from 1 in record order. The walk ends at the
// first record whose first word cannot be read, or as soon as the dump fails. Every
// section is closed. Records, headers, tables and strings that cannot be read are reported
// as faults of `input_name`, and so is the first one found cut off by the end of the input
// (all that lies after it is cut off too).
void dump_blocks(const frame::Input& input, const std::string& input_name, BlockDumper dump_block,
                 TextDump& dump, frame::Diagnostics& diagnostics);

// Opens the input; turns it away with the format's message (status 0, no dump), or
// writes the dump to the base name + ".txt". Returns the exit status.
int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics);

}  // namespace dumpers

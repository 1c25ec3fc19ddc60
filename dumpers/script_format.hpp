// What the two dumpers share: a script format is a test of acceptance and a walk of its
// blocks into a text dump; the run around them is the same for both.
#pragma once

#include <string>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "text_dump.hpp"

namespace dumpers {

// Dumps the strings of the block at byte `block`, reading its header, its string table
// and its strings through `reader`.
using BlockDumper = void (*)(frame::ByteReader& reader, std::uint64_t block, TextDump& dump);

// Where a block's string positions are: `count` entries of `entry_size` bytes from
// `first_entry`, each holding at `offset_at` a 32-bit offset from `base`.
struct StringTable {
    std::uint64_t first_entry;
    std::uint64_t entry_size;
    std::uint64_t offset_at;
    std::uint64_t base;
    std::int16_t count;
};

// Dumps the strings of a table in order, up to the first entry not wholly in the input (a
// negative count dumps none). Offsets are read in batches before their strings, so one
// window serves a table and the strings that follow it.
void dump_strings(frame::ByteReader& reader, const StringTable& table, TextDump& dump);

struct ScriptFormat {
    // Printed on standard output, exactly, when the input is turned away.
    const char* rejection;
    bool (*accepts)(const frame::Input& input);
    BlockDumper dump_block;
};

// Both script layouts open with 32-byte block records whose first word is a block's
// offset; the first word also gives the block count, (first word - 32) / 32, in unsigned
// 32-bit arithmetic.
std::uint32_t block_count(std::uint32_t first_word);

// One section per block record, numbered from 1 in record order. The walk ends at the
// first record whose first word is not in the input. Every section is closed.
void dump_blocks(const frame::Input& input, BlockDumper dump_block, TextDump& dump);

// Opens the input; turns it away with the format's message (status 0, no dump), or
// writes the dump to the base name + ".txt". Returns the exit status.
int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics);

}  // namespace dumpers

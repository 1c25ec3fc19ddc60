// What the two dumpers share: a script format is a test of acceptance and a walk of its
// blocks into a text dump; the run around them is the same for both.
#pragma once

#include <string>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "string_table.hpp"
#include "text_dump.hpp"

namespace dumpers {

// Dumps the strings of the block at byte `block`, reading its header, its string table
// and its strings through `reader`.
using BlockDumper = void (*)(frame::ByteReader& reader, std::uint32_t block, StringTableDump& strings,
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

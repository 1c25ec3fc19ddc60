// What the two script formats share: a script format is a test of acceptance and a walk of
// its blocks; the walk hands each block's string table to a visitor, which writes the
// text dump or records where the strings are. The run of a dumper is the same for both.
#pragma once

#include <cstdint>
#include <string>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "request.hpp"
#include "result.hpp"
#include "string_table.hpp"
#include "text_dump.hpp"

namespace dumpers {

// What a walk reports, in order: per block, its start, its string table (when its header
// could be read), its end.
class ScriptVisitor {
public:
    virtual ~ScriptVisitor() = default;
    // `header_size` bytes at `block` are the block's header.
    virtual void begin_block(std::uint64_t number, std::uint32_t block, std::uint64_t header_size) = 0;
    // Reads the table's offsets (read_string_positions) and its strings through `reader`,
    // noting in `faults` where the table ends early and which strings are short.
    virtual void strings(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults) = 0;
    virtual void end_block() = 0;
    // Whether the walk should stop (a dump that can no longer be written).
    virtual bool stopped() const { return false; }
};

// Reads the header of the block at byte `block` through `reader` and hands its string
// table to the visitor; a header not wholly in the input is noted in `faults.header`.
using BlockWalk = void (*)(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor, BlockFaults& faults);

struct ScriptFormat {
    // Printed on standard output, exactly, when the input is turned away.
    const char* rejection;
    // Whether the input is one to dump; fails when that could not be read.
    frame::Result<bool> (*accepts)(const frame::Input& input);
    BlockWalk walk_block;
    std::uint64_t header_size;  // read by the walk at the start of each block
    const char* extension;      // what the names of such scripts end with (".bin")
};

// Both script layouts open with 32-byte block records whose first word is a block's
// offset; the first word also gives the block count, (first word - 32) / 32, in unsigned
// 32-bit arithmetic.
std::uint32_t block_count(std::uint32_t first_word);
constexpr std::uint64_t block_record_size = 32;

// What a walk found wrong: the first read that failed (not counting what was cut off), or
// 0; and whether anything it reads was cut off by the end of the input.
struct WalkFaults {
    int read_error = 0;
    bool cut_off = false;
};

// One block per block record, numbered from 1 in record order. The walk ends at the first
// record whose first word cannot be read, or when the visitor stops. Every block begun is
// ended. Records, headers, tables and strings that cannot be read are reported as faults
// of `input_name`, and so is the first one found cut off by the end of the input (all that
// lies after it is cut off too).
WalkFaults walk_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format,
                       ScriptVisitor& visitor, frame::Diagnostics& diagnostics);

// The walk written as a text dump: a section per block, each string verbatim, in table
// order whatever order the strings are stored in (StringTableDump).
void dump_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format, TextDump& dump,
                 frame::Diagnostics& diagnostics);

// Opens the input; turns it away with the format's message (status 0, no dump), or
// writes the dump to the base name + ".txt". Returns the exit status.
int run_dump(const ScriptFormat& format, const frame::Request& request, std::FILE* out,
             frame::Diagnostics& diagnostics);

}  // namespace dumpers

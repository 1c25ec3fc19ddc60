// What the two script formats share: a script format is a test of acceptance and a walk of
// its blocks; the walk feeds a visitor, which writes the text dump or records where the
// strings are. The run of a dumper is the same for both.
#pragma once

#include <cstdint>
#include <optional>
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

// One string the walk reaches: where it is, and where the offset that leads to it is kept.
struct StringRef {
    std::uint64_t position;  // of its first byte
    std::uint32_t base;      // the offset counts from here
    std::uint64_t entry_at;  // its table entry, which holds the offset
    std::uint64_t entry_size;
    std::uint64_t offset_at;  // the 32-bit offset itself
};

// What a walk reports, in order: per block, its start, its strings, its end.
class ScriptVisitor {
public:
    virtual ~ScriptVisitor() = default;
    // `header_size` bytes at `block` are the block's header.
    virtual void begin_block(std::uint64_t number, std::uint32_t block, std::uint64_t header_size) = 0;
    // Returns 0, or why the string is short (as TextDump::dump_string).
    virtual int string(frame::ByteReader& reader, const StringRef& string) = 0;
    virtual void end_block() = 0;
    // Whether the walk should stop (a dump that can no longer be written).
    virtual bool stopped() const { return false; }
};

// Walks the strings of the block at byte `block`, reading its header, its string table
// and its strings through `reader`.
using BlockWalk = void (*)(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor,
                           BlockFaults& faults);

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

// The position of the string an offset leads to from `base`, and the offset that leads to
// a position (none for a position no 32-bit sum reaches): the one place that says how
// offsets are summed.
std::uint32_t string_position(std::uint32_t base, std::uint32_t offset);
std::optional<std::uint32_t> offset_to(std::uint32_t base, std::uint64_t position);

// Reports the strings of a table in order, up to the first entry not wholly in the input
// (a negative count reports none), or until the visitor stops. Offsets are read in batches
// before their strings, so one window serves a table and the strings that follow it.
void walk_strings(frame::ByteReader& reader, const StringTable& table, ScriptVisitor& visitor,
                  BlockFaults& faults);

struct ScriptFormat {
    // Printed on standard output, exactly, when the input is turned away.
    const char* rejection;
    // Whether the input is one to dump; `read_error` is set when that could not be read.
    bool (*accepts)(const frame::Input& input, int& read_error);
    BlockWalk walk_block;
    std::uint64_t header_size;  // read by the walk at the start of each block
};

// Both script layouts open with 32-byte block records whose first word is a block's
// offset; the first word also gives the block count, (first word - 32) / 32, in unsigned
// 32-bit arithmetic.
std::uint32_t block_count(std::uint32_t first_word);
constexpr std::uint64_t block_record_size = 32;

// One block per block record, numbered from 1 in record order. The walk ends at the first
// record whose first word cannot be read, or when the visitor stops. Every block begun is
// ended. Records, headers, tables and strings that cannot be read are reported as faults
// of `input_name`, and so is the first one found cut off by the end of the input (all that
// lies after it is cut off too). Returns the first read that failed (not counting what
// was cut off), or 0.
int walk_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format,
                ScriptVisitor& visitor, frame::Diagnostics& diagnostics);

// The walk written as a text dump: a section per block, each string verbatim.
void dump_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format,
                 TextDump& dump, frame::Diagnostics& diagnostics);

// Opens the input; turns it away with the format's message (status 0, no dump), or
// writes the dump to the base name + ".txt". Returns the exit status.
int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics);

}  // namespace dumpers

// What the two script formats share: a script format is a test of acceptance and a walk of
// its blocks; the walk feeds a visitor, which writes a text dump or records where the
// strings are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "text_dump.hpp"

namespace dumpers {

// One string the walk reaches: where it is, and where the offset that leads to it is kept.
struct StringRef {
    std::uint64_t position;  // of its first byte
    std::uint64_t base;      // the offset field counts from here
    std::uint64_t entry_at;  // the string's table entry, which holds the offset field
    std::uint64_t entry_size;
    std::uint64_t field_at;  // the 32-bit offset itself
};

// What a walk reports, in order: per block, its start, its strings, its end.
class ScriptVisitor {
public:
    virtual ~ScriptVisitor() = default;
    // `header_size` bytes at `block` are the block's header.
    virtual void begin_block(std::uint64_t number, std::uint64_t block, std::uint64_t header_size) = 0;
    virtual void string(frame::ByteReader& reader, const StringRef& string) = 0;
    virtual void end_block() = 0;
};

// Walks the strings of the block at byte `block`, reading its header, its string table and
// its strings through `reader`.
using BlockWalk = void (*)(frame::ByteReader& reader, std::uint64_t block, ScriptVisitor& visitor);

// Where a block's string positions are: `count` entries of `entry_size` bytes from
// `first_entry`, each holding at `offset_at` a 32-bit offset from `base`.
struct StringTable {
    std::uint64_t first_entry;
    std::uint64_t entry_size;
    std::uint64_t offset_at;
    std::uint64_t base;
    std::int16_t count;
};

// Where the string of an offset lies, and the offset that leads from `base` to a position
// (none when no 32-bit offset does). The one place that says how offsets are summed.
std::uint64_t string_position(std::uint64_t base, std::uint32_t offset);
std::optional<std::uint32_t> offset_to(std::uint64_t base, std::uint64_t position);

// Reports the strings of a table in order, up to the first entry not wholly in the input (a
// negative count reports none). Offsets are read in batches before their strings, so one
// window serves a table and the strings that follow it.
void walk_strings(frame::ByteReader& reader, const StringTable& table, ScriptVisitor& visitor);

struct ScriptFormat {
    // Printed on standard output, exactly, when the input is turned away.
    const char* rejection;
    bool (*accepts)(const frame::Input& input);
    BlockWalk walk_block;
    std::uint64_t header_size;
};

// Both script layouts open with 32-byte block records whose first word is a block's
// offset; the first word also gives the block count, (first word - 32) / 32, in unsigned
// 32-bit arithmetic.
std::uint32_t block_count(std::uint32_t first_word);
constexpr std::uint64_t block_record_size = 32;

// One block per block record, numbered from 1 in record order. The walk ends at the first
// record whose first word is not in the input. Every block begun is ended.
void walk_blocks(const frame::Input& input, const ScriptFormat& format, ScriptVisitor& visitor);

// The walk written as a text dump: a section per block, every string verbatim.
void dump_blocks(const frame::Input& input, const ScriptFormat& format, TextDump& dump);

// Opens the input; turns it away with the format's message (status 0, no dump), or
// writes the dump to the base name + ".txt". Returns the exit status.
int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics);

}  // namespace dumpers

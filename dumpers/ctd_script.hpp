// The .ctd layout.
//
// Block records from byte 0 (32 bytes, first word = block offset); at most 10 blocks. A
// block header: 4 unread bytes, a signed 16-bit string count at +4, 2 unread bytes, the
// string-offset table's offset at +8 and the text base at +12, both from the block's
// start. The table holds one 32-bit offset per string, counted from the text base.
#pragma once

#include "script_format.hpp"

namespace dumpers {

constexpr std::uint32_t ctd_max_blocks = 10;

// Accepted when the first word is in the input and gives at most 10 blocks (first words
// 32 to 383; below 32 the count wraps around and is turned away).
frame::Result<bool> ctd_accepts(const frame::Input& input);

// A block whose header is not wholly in the input, or whose count is negative, has no
// strings; its strings end at the first table entry not wholly in the input.
void walk_ctd_block(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor, BlockFaults& faults);

extern const ScriptFormat ctd_format;

int run_ctddump(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace dumpers

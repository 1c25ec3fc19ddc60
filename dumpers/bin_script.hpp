// The .bin script layout.
//
// Block records from byte 0 (32 bytes, first word = block offset). A block: "MVS" (tested
// in the first record's block only), 3 unread bytes, a signed 16-bit string count at +6,
// 8 unread bytes, then one 8-byte entry per string {4 unread bytes, string offset from the
// block's start}. Strings end at their 0 byte.
#pragma once

#include "script_format.hpp"

namespace dumpers {

// Accepted when the first word, and the three bytes it points to, are in the input, and
// those bytes are "MVS".
frame::Result<bool> bin_accepts(const frame::Input& input);

// A block whose count is not in the input, or is negative, has no strings; its strings
// end at the first entry not wholly in the input.
void walk_bin_block(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor, BlockFaults& faults);

extern const ScriptFormat bin_format;

int run_bindump(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace dumpers

// The .ctd walk.
#include "ctd_script.hpp"

namespace dumpers {

frame::Result<bool> ctd_accepts(const frame::Input& input) {
    frame::ByteReader reader(input);
    const std::uint32_t first_block = reader.u32le();
    if (const int error = reader.read_error()) return frame::failure(error);
    return !reader.ended() && block_count(first_block) <= ctd_max_blocks;
}

void walk_ctd_block(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor, BlockFaults& faults) {
    reader.seek(std::uint64_t{block} + 4);
    const std::int16_t count = reader.s16le();
    reader.skip(2);
    // 32-bit sums, as the format defines them: an offset can reach back from the block.
    const std::uint32_t table = block + reader.u32le();
    const std::uint32_t text = block + reader.u32le();
    if ((faults.header = reader.fault()) != 0) return;
    visitor.strings(reader, {table, 4, 0, text, count}, faults);
}

// Without a line end, unlike the .bin message: that is how the tool has always printed it.
const ScriptFormat ctd_format = {"This file is compressed or useless, move on", ctd_accepts, walk_ctd_block, 16,
                                 ".ctd"};

int run_ctddump(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    return run_dump(ctd_format, request, out, diagnostics);
}

}  // namespace dumpers

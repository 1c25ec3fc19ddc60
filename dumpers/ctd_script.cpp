// The .ctd walk.
#include "ctd_script.hpp"

namespace dumpers {

bool ctd_accepts(const frame::Input& input) {
    frame::ByteReader reader(input);
    const std::uint32_t first_block = reader.u32le();
    return !reader.ended() && block_count(first_block) <= ctd_max_blocks;
}

void walk_ctd_block(frame::ByteReader& reader, std::uint64_t block, ScriptVisitor& visitor) {
    reader.seek(block + 4);
    const std::int16_t count = reader.s16le();
    reader.skip(2);
    const std::uint64_t table = block + reader.u32le();
    const std::uint64_t text = block + reader.u32le();
    if (reader.ended()) return;
    walk_strings(reader, {table, 4, 0, text, count}, visitor);
}

// Without a line end, unlike the .bin message: that is how the tool has always printed it.
const ScriptFormat ctd_format = {"This file is compressed or useless, move on", ctd_accepts,
                                 walk_ctd_block, 16};

int run_ctddump(const std::string& input_path, frame::Diagnostics& diagnostics) {
    return run_dump(ctd_format, input_path, diagnostics);
}

}  // namespace dumpers

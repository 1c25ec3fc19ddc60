// The .ctd walk.
#include "ctd_script.hpp"

namespace dumpers {

bool ctd_accepts(const frame::Input& input) {
    frame::ByteReader reader(input);
    const std::uint32_t first_block = reader.u32le();
    return !reader.ended() && block_count(first_block) <= ctd_max_blocks;
}

void dump_ctd_block(frame::ByteReader& tables, frame::ByteReader& strings, std::uint64_t block,
                    TextDump& dump) {
    tables.seek(block + 4);
    const std::int16_t count = tables.s16le();
    tables.skip(2);
    const std::uint64_t table = block + tables.u32le();
    const std::uint64_t text = block + tables.u32le();
    if (tables.ended()) return;
    tables.seek(table);
    for (std::int16_t j = 0; j < count; ++j) {
        const std::uint32_t offset = tables.u32le();
        if (tables.ended()) break;
        dump.dump_string(strings, text + offset);
    }
}

// Without a line end, unlike the .bin message: that is how the tool has always printed it.
const ScriptFormat ctd_format = {"This file is compressed or useless, move on", ctd_accepts,
                                 dump_ctd_block};

int run_ctddump(const std::string& input_path, frame::Diagnostics& diagnostics) {
    return run_dump(ctd_format, input_path, diagnostics);
}

}  // namespace dumpers

// The .bin walk.
#include "bin_script.hpp"

namespace dumpers {

// The braced list reads the three magic bytes in order, left to right. Read errors are tested
// before the end of input, so a failed read is returned as an error, not as a file of another
// format.
frame::Result<bool> bin_accepts(const frame::Input& input) {
    frame::ByteReader reader(input);
    const std::uint32_t first_block = reader.u32le();
    if (const int error = reader.read_error()) return frame::failure(error);
    if (reader.ended()) return false;
    reader.seek(first_block);
    const std::uint8_t magic[3] = {reader.u8(), reader.u8(), reader.u8()};
    if (const int error = reader.read_error()) return frame::failure(error);
    return !reader.ended() && magic[0] == 'M' && magic[1] == 'V' && magic[2] == 'S';
}

// The block offset is widened before adding, so one near the 32-bit limit cannot wrap. For a block
// at 64, the count is at 70, the entries start at 80, and the second entry's string offset is at
// 92.
void walk_bin_block(frame::ByteReader& reader, std::uint32_t block, ScriptVisitor& visitor, BlockFaults& faults) {
    reader.seek(std::uint64_t{block} + 6);
    const std::int16_t count = reader.s16le();
    if ((faults.header = reader.fault()) != 0) return;
    visitor.strings(reader, {std::uint64_t{block} + 16, 8, 4, block, count}, faults);
}

// The values are positional, so their order must follow ScriptFormat's.
const ScriptFormat bin_format = {"This file is compressed or useless, move on\n", bin_accepts, walk_bin_block, 16,
                                 ".bin"};

int run_bindump(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    return run_dump(bin_format, request, out, diagnostics);
}

}  // namespace dumpers

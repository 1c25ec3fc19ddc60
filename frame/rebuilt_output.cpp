// Writing a rebuilt output: the input's own bytes between the pieces, copied as the
// extractors copy them.
#include "rebuilt_output.hpp"

#include <algorithm>

namespace frame {
namespace {

// Builds the output front to back in one pass: the gap before each piece is copied from the input
// at the same offset, then the piece itself is written. `written` serves as both the output
// position reached and the input offset of the next gap, so pieces have to come in ascending
// order. The first error ends the pass.
int write_zeros(OutputFile& file, std::uint64_t count) {
    static const char zeros[64 * 1024] = {};
    while (count > 0) {
        // 150000 zeros go out as 65536, 65536 and 18928.
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
        if (const int error = file.write(zeros, now)) return error;
        count -= now;
    }
    return 0;
}

}  // namespace

RebuildResult write_rebuilt(const Input& input, const RebuiltOutput& output, OutputFile& file) {
    RebuildResult result;
    std::uint64_t written = 0;
    const auto copy_input = [&](std::uint64_t end) {
        if (end <= written) return true;
        const FillResult copied = file.copy(input, written, end - written);
        result.read_error = copied.read_error;
        result.write_error = copied.write_error;
        written = end;
        return !copied.read_error && !copied.write_error;
    };
    for (const Piece& piece : output.pieces) {
        // A failure here leaves `source` null, which marks a read error as the input's.
        if (!copy_input(piece.at)) return result;
        if (piece.source) {
            const FillResult copied = file.copy(*piece.source, 0, piece.length);
            if (copied.read_error || copied.write_error) {
                result.source = piece.source;
                result.read_error = copied.read_error;
                result.write_error = copied.write_error;
                return result;
            }
        } else {
            // In a piece of length 10, 4 bytes are followed by 6 zeros, and 12 are cut to 10.
            const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(piece.bytes.size(), piece.length));
            if ((result.write_error = file.write(piece.bytes.data(), bytes)) != 0 ||
                (result.write_error = write_zeros(file, piece.length - bytes)) != 0) {
                return result;
            }
        }
        written = piece.at + piece.length;
    }
    // No check is needed, since the lambda has already put its errors in `result`.
    copy_input(output.size);
    return result;
}

}  // namespace frame

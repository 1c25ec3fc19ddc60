// An output made from the input with some of its bytes replaced and more appended: what
// the packers write. Everything the pieces do not cover is the input's own bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input.hpp"
#include "output.hpp"

namespace frame {

struct Piece {
    std::uint64_t at;  // in the output
    std::uint64_t length;
    // The first `length` bytes of `source` when set; otherwise `bytes`, then zeros up to
    // `length`.
    const Input* source = nullptr;
    std::string bytes;
};

struct RebuiltOutput {
    std::vector<Piece> pieces;  // by position, none overlapping
    std::uint64_t size;         // at least the input's; past its end, what no piece covers is zeros
};

// How a rebuild went: the first read or write that failed, and the piece's source when the
// read was of a source rather than of the input.
struct RebuildResult {
    int read_error = 0;
    int write_error = 0;
    const Input* source = nullptr;
};

// Writes `output` into `file` (fresh, empty) from its first byte to its size; stops at the
// first failure. The caller closes or commits the file.
RebuildResult write_rebuilt(const Input& input, const RebuiltOutput& output, OutputFile& file);

}  // namespace frame

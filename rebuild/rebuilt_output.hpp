// An output made from the input with some of its bytes replaced and more appended: what
// the packers write. Everything the pieces do not cover is the input's own bytes (or
// zeros, past its end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.hpp"
#include "input.hpp"
#include "output.hpp"

namespace rebuild {

struct Piece {
    std::uint64_t at;  // in the output
    std::uint64_t length;
    // The first `length` bytes of `source` when set (opened for the copy, then closed);
    // otherwise `bytes`, then zeros up to `length`.
    const frame::InputSource* source = nullptr;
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
    const frame::InputSource* source = nullptr;
};

// Writing `output` into `file` (fresh, empty) is two steps: the input copied whole, which
// needs no plan and may be done while one is made; then the pieces laid over it and the
// size set. Each stops at the first failure; the caller commits the file.
frame::FillResult write_base(const frame::Input& input, frame::StagedFile& file);
RebuildResult write_pieces(const RebuiltOutput& output, frame::StagedFile& file);
// Both steps.
RebuildResult write_rebuilt(const frame::Input& input, const RebuiltOutput& output, frame::StagedFile& file);

// Puts `file` in place as `output` when it was written whole, or says why not: a failed
// read of `source_name` (the input, or the file the failing piece came from), or a failed
// write or commit. Returns 0, or the run's failing status.
int commit_rebuilt(const RebuildResult& written, frame::StagedFile& file, const std::string& output,
                   const std::string& source_name, frame::Diagnostics& diagnostics);

}  // namespace rebuild

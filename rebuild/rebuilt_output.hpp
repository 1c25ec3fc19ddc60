// An output made from the input with some of its bytes replaced and more appended: what
// the packers write. Everything the pieces do not cover is the input's own bytes (or
// zeros, past its end).
#pragma once

#include <cstdint>
#include <memory>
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

// The file a rebuild writes at its output path: a staged file, or, for a run that only
// reports what it would do (--check), nothing at all: no temporary file is made, nothing is
// written, and what creating and committing the file would meet is reported where the run
// would report it. Everything else of a run is the same either way.
class RebuiltFile {
public:
    // The staged file for `path` from `input`, never replacing it nor any of `kept`; under
    // `check`, only what making it would meet. Null, once "cannot create" is reported.
    static std::unique_ptr<RebuiltFile> create(const std::string& path, const frame::Input& input,
                                               std::vector<frame::FileIdentity> kept, bool check,
                                               frame::Diagnostics& diagnostics);

    // The two steps of the writing, as above; nothing, under check.
    frame::FillResult write_base(const frame::Input& input);
    RebuildResult write_pieces(const RebuiltOutput& output);
    // Both.
    RebuildResult write(const frame::Input& input, const RebuiltOutput& output);

    // Puts the file in place when it was written whole, or says why not: a failed read of
    // `source_name` (the input, or the file the failing piece came from), or a failed write
    // or commit (under check, the commit's refusal found beforehand). Returns 0, or the
    // run's failing status.
    int commit(const RebuildResult& written, const std::string& source_name, frame::Diagnostics& diagnostics);

private:
    RebuiltFile(std::string path, std::unique_ptr<frame::StagedFile> staged, int check_commit_error)
        : path_(std::move(path)), staged_(std::move(staged)), check_commit_error_(check_commit_error) {}

    std::string path_;
    std::unique_ptr<frame::StagedFile> staged_;  // none under check
    int check_commit_error_;
};

}  // namespace rebuild

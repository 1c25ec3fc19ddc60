// An output made from the input with some of its bytes replaced and more appended: what
// the packers write. Everything the pieces do not cover is the input's own bytes (or
// zeros, past its end).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
struct [[nodiscard]] RebuildResult {
    frame::Status read;
    frame::Status written;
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
// What becomes of an earlier file at the output's path.
enum class EarlierOutput {
    replaced,  // the default name: the tool's own product, remade from its inputs
    kept,      // a path the user gave: kept as "<path>~" when it differs (earlier_file.hpp)
};

// An output at a path the user gave keeps an earlier file there; one at its default name
// (no path given) replaces it.
inline EarlierOutput earlier_output(const std::optional<std::string>& output_path) {
    return output_path ? EarlierOutput::kept : EarlierOutput::replaced;
}

class RebuiltFile {
public:
    // The staged file for `path` from `input` (made as `made` says), never replacing it nor
    // any of `kept`; under `check`, only what making it would meet. Null, once "cannot
    // create" is reported, or the device, FIFO or socket at the path is refused.
    [[nodiscard]] static std::unique_ptr<RebuiltFile> create(const std::string& path, const frame::Input& input,
                                                             std::vector<frame::FileIdentity> kept, bool check,
                                                             EarlierOutput earlier, frame::Diagnostics& diagnostics,
                                                             frame::Staged made = frame::Staged::from_input);
    // No file at all, for a run that writes only a patch of its output: written and
    // committed as under check, with nothing to report.
    static std::unique_ptr<RebuiltFile> none(const frame::Input& input);

    // The two steps of the writing, as above; nothing, under check.
    frame::FillResult write_base(const frame::Input& input);
    RebuildResult write_pieces(const RebuiltOutput& output);
    // Both.
    RebuildResult write(const frame::Input& input, const RebuiltOutput& output);
    // The file written from its first byte by `write_file` instead (a patch).
    RebuildResult write_with(const std::function<RebuildResult(frame::OutputFile&)>& write_file);

    // Puts the file in place when it was written whole, or says why not: a failed read of
    // `source_name` (the input, or the file the failing piece came from), or a failed write
    // or commit (under check, the commit's refusal found beforehand). An earlier file that
    // is kept is noted. Returns 0, or the run's failing status.
    int commit(const RebuildResult& written, const std::string& source_name, frame::Diagnostics& diagnostics);

private:
    RebuiltFile(std::string path, const frame::Input& input, EarlierOutput earlier,
                std::unique_ptr<frame::StagedFile> staged)
        : path_(std::move(path)), input_(input), earlier_(earlier), staged_(std::move(staged)) {}

    std::string path_;
    const frame::Input& input_;
    EarlierOutput earlier_;
    std::unique_ptr<frame::StagedFile> staged_;  // none under check
    // Under check: the commit's refusal, and that of the backup an earlier file would need
    // if it differed, which the check cannot know without building the file.
    int check_commit_error_ = 0, check_backup_error_ = 0;
};

}  // namespace rebuild

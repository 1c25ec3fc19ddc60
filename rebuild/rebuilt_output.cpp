// Writing a rebuilt output: the input copied whole, as the extractors copy, then the
// pieces laid over it.
#include "rebuilt_output.hpp"

#include <algorithm>

#include "earlier_file.hpp"
#include "errors.hpp"

namespace rebuild {
namespace {

// One static block serves every write: 150000 zeros go out as 65536, 65536 and 18928. A count of
// zero writes nothing and succeeds, so callers need not test for it. TRY returns the first failed
// write.
frame::Status write_zeros_at(frame::StagedFile& file, std::uint64_t position, std::uint64_t count) {
    static const char zeros[64 * 1024] = {};
    while (count > 0) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
        TRY(file.write_at(position, zeros, now));
        position += now;
        count -= now;
    }
    return {};
}

}  // namespace

frame::FillResult write_base(const frame::Input& input, frame::StagedFile& file) {
    return file.copy(input, 0, input.size());
}

// Needs write_base to have run on the same file: only the pieces are written here, and the bytes
// between them are those of the base copy.
RebuildResult write_pieces(const RebuiltOutput& output, frame::StagedFile& file) {
    RebuildResult result;
    for (const Piece& piece : output.pieces) {
        if (piece.source) {
            const frame::Result<std::unique_ptr<frame::Input>> source = piece.source->open();
            // A source that cannot be opened is turned into a failed read, so that opening and
            // copying share the handling below.
            const frame::FillResult copied = source ? file.copy_at(piece.at, **source, 0, piece.length)
                                                    : frame::FillResult{frame::named(source.failure(), {}, "read"), {}};
            if (!copied.read || !copied.written) {
                result.source = piece.source;
                result.read = copied.read;
                result.written = copied.written;
                return result;
            }
            continue;
        }
        const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(piece.bytes.size(), piece.length));
        // The bytes go first and the zeros follow directly after them; `||` skips the zeros once
        // the bytes have failed. The read status stays good, so the failure is reported as one of
        // writing.
        if (!(result.written = file.write_at(piece.at, piece.bytes.data(), bytes)) ||
            !(result.written = write_zeros_at(file, piece.at + bytes, piece.length - bytes))) {
            return result;
        }
    }
    // The size is set last, after every piece is down. It gives the file its full length even when
    // no piece reaches the end.
    result.written = file.resize(output.size);
    return result;
}

RebuildResult write_rebuilt(const frame::Input& input, const RebuiltOutput& output, frame::StagedFile& file) {
    const frame::FillResult base = write_base(input, file);
    // The null source tells the caller that a failed read was of the input itself.
    if (!base.read || !base.written) return {base.read, base.written, nullptr};
    return write_pieces(output, file);
}

std::unique_ptr<RebuiltFile> RebuiltFile::create(const std::string& path, const frame::Input& input,
                                                 std::vector<frame::FileIdentity> kept, bool check,
                                                 EarlierOutput earlier, frame::Diagnostics& diagnostics,
                                                 frame::Staged made) {
    // Asked before the two ways part, so a device or FIFO is refused under check just as in a real
    // run.
    if (frame::refused_special_file(path, diagnostics)) return nullptr;
    int create_error = 0, commit_error = 0, backup_error = 0;
    std::unique_ptr<frame::StagedFile> staged;
    if (check) {
        const frame::StagedFileCheck checked = frame::check_staged_file(path, input, kept);
        create_error = checked.create_error;
        commit_error = checked.commit_error;
        // The commit that keeps an earlier file looks at what is at the path first (a folder
        // there is refused as such), and renames a file there to its backup before the new
        // file takes the path: a rename the path refuses fails as that backup's.
        if (earlier == EarlierOutput::kept) {
            const frame::Result<std::unique_ptr<frame::Input>> existing = frame::open_replaced_file(path, input);
            if (!existing) {
                // The commit would stop at this error first, so it takes the place of the one
                // found above.
                commit_error = existing.error();
            } else if (*existing && commit_error != frame::error_output_is_input) {
                // An output that is the input keeps its commit error. For another existing file,
                // an error on the path becomes the backup's, since the rename to the backup meets
                // it first; without one, the backup's own path is checked.
                backup_error = commit_error
                                   ? commit_error
                                   : frame::check_staged_file(frame::backup_name(path), input, kept).commit_error;
                // Cleared because commit() treats the backup error as such only when the commit
                // error is zero.
                commit_error = 0;
            }
        }
    } else {
        frame::Result<std::unique_ptr<frame::StagedFile>> created =
            frame::create_staged_file(path, input, std::move(kept), made);
        if (created) staged = created.take();
        if (!created) create_error = created.error();
    }
    // Creation errors end both kinds of run here. Commit and backup errors are only stored, to be
    // reported at the point where the real commit would fail.
    if (create_error) {
        diagnostics.fail(frame::failure(create_error, frame::quoted(path), "create"));
        return nullptr;
    }
    // Under check `staged` is still null, and from here on that null is what tells every method to
    // write nothing.
    std::unique_ptr<RebuiltFile> file(new RebuiltFile(path, input, earlier, std::move(staged)));
    file->check_commit_error_ = commit_error;
    file->check_backup_error_ = backup_error;
    return file;
}

// With no staged file and both check errors at zero, each write does nothing and commit() has no
// failure to pass on, so a patch-only run can follow the same calls as any other.
std::unique_ptr<RebuiltFile> RebuiltFile::none(const frame::Input& input) {
    return std::unique_ptr<RebuiltFile>(new RebuiltFile("", input, EarlierOutput::replaced, nullptr));
}

frame::FillResult RebuiltFile::write_base(const frame::Input& input) {
    // The `rebuild::` prefix is needed: the member of the same name hides the free function.
    // Without a staged file the empty result counts as success.
    return staged_ ? rebuild::write_base(input, *staged_) : frame::FillResult{};
}

RebuildResult RebuiltFile::write_pieces(const RebuiltOutput& output) {
    return staged_ ? rebuild::write_pieces(output, *staged_) : RebuildResult{};
}

RebuildResult RebuiltFile::write(const frame::Input& input, const RebuiltOutput& output) {
    return staged_ ? write_rebuilt(input, output, *staged_) : RebuildResult{};
}

RebuildResult RebuiltFile::write_with(const std::function<RebuildResult(frame::OutputFile&)>& write_file) {
    return staged_ ? write_file(*staged_) : RebuildResult{};
}

int RebuiltFile::commit(const RebuildResult& written, const std::string& source_name, frame::Diagnostics& diagnostics) {
    // A failed read is tested first and returns at once, so the staged file is not committed and
    // the message names the file that was read.
    if (!written.read) {
        return diagnostics.fail(frame::quoted(path_), "not written: " + frame::quoted(source_name) + ": " +
                                                          frame::failure_text(written.read.failure()));
    }
    frame::KeepingCommit committed;
    // A failed write takes the place of the commit's status: the file is not put in place, and
    // report_commit tells the failure.
    if (!written.written) {
        committed.status = written.written;
    } else if (!staged_) {
        // Replays the errors that create() found. The backup error counts only when there is no
        // commit error, and `backup_failed` lets the report tell the two apart.
        committed.status = frame::status_of(check_commit_error_);
        committed.backup_failed = check_commit_error_ == 0 && check_backup_error_ != 0;
        if (committed.backup_failed) committed.status = frame::status_of(check_backup_error_);
    } else if (earlier_ == EarlierOutput::kept) {
        committed = frame::commit_keeping_earlier(*staged_, path_, input_);
    } else {
        // The path is tested again just before the commit, because what lies there can change
        // while the file is being written. The commit runs only if that test passes.
        committed.status = frame::refuse_special_file(path_);
        if (committed.status) committed.status = staged_->commit();
    }
    return frame::report_commit(committed, path_, "file", diagnostics);
}

}  // namespace rebuild

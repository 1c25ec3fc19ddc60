// The patch's format, its file and its writing.
#include "patch_file.hpp"

#include <algorithm>

#include "bps_patch.hpp"
#include "errors.hpp"
#include "file_name.hpp"
#include "letter_case.hpp"
#include "output.hpp"
#include "vcdiff_patch.hpp"

namespace rebuild {
namespace {

// Only the path's characters are folded, so `ending` must be given in lower case: "GAME.BPS"
// matches ".bps". The size test is strict, so a path that is nothing but the ending, such as
// ".bps", does not match. That test also keeps the iterator arithmetic inside the path.
bool ends_with(std::string_view path, std::string_view ending) {
    return path.size() > ending.size() &&
           std::equal(ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return a == frame::lower_case(b); });
}

// Both formats are driven by the same walk_patch; only the PatchSteps object that receives the
// steps differs. The patch object lives for this one call and writes into `file`, which the caller
// commits.
RebuildResult write_patch(PatchFormat format, const frame::Input& input, const PatchedOutput& output,
                          frame::OutputFile& file) {
    if (format == PatchFormat::bps) {
        // This format is told the output's size when it is constructed, before the first step
        // reaches it.
        BpsPatch patch(file, input, output.output_size);
        const RebuildResult walked = walk_patch(input, output, patch);
        // finish() runs only after a walk with no failure, so the walk's own failure and its
        // source are what the caller sees. Its result replaces the walk's whole, because it can
        // carry a read failure as well as a write failure.
        return !walked.read || !walked.written ? walked : patch.finish();
    }
    VcdiffPatch patch(file);
    RebuildResult walked = walk_patch(input, output, patch);
    // Here finish() gives only a write status, so it is stored into the walk's result, whose read
    // is already known to be good.
    if (walked.read && walked.written) walked.written = patch.finish();
    return walked;
}

}  // namespace

std::optional<PatchFormat> patch_format(std::string_view path) {
    if (ends_with(path, ".xdelta") || ends_with(path, ".vcdiff")) return PatchFormat::vcdiff;
    if (ends_with(path, ".bps")) return PatchFormat::bps;
    return std::nullopt;
}

// Without either option the result has no path and is not refused, so a caller tells "no patch"
// from "refused" by `refused`, not by the path. A refused request still carries its path, and its
// format stays at the default.
PatchRequest patch_request(const frame::Request& request, frame::Diagnostics& diagnostics) {
    PatchRequest patch;
    const std::string* patch_only = request.value(patch_only_option);
    const std::string* patch_path = request.value(patch_option);
    patch.only = patch_only != nullptr;
    if (patch_only || patch_path) patch.path = patch_only ? *patch_only : *patch_path;
    if (!patch.path) return patch;
    // The tests form one chain, so a request gets at most one message: with both options given,
    // nothing is said about the name's ending. The format test comes last and is the only branch
    // that returns an accepted request.
    if (patch_only && patch_path) {
        diagnostics.fail(frame::quoted("--patch-only"),
                         "writes the patch instead of the output, --patch beside it: give one");
    } else if (patch_only && request.output_path) {
        diagnostics.fail(frame::quoted(*request.output_path), "not written: --patch-only writes the patch alone");
    } else if (request.output_path && frame::same_place(*request.output_path, *patch.path)) {
        diagnostics.fail(frame::quoted(*patch.path), "named as both the output and the patch: give each its own");
    } else if (const std::optional<PatchFormat> format = patch_format(*patch.path)) {
        patch.format = *format;
        return patch;
    } else {
        diagnostics.fail(frame::quoted(*patch.path),
                         "not a patch's name: it ends in .xdelta or .vcdiff (VCDIFF) or .bps (BPS)");
    }
    // Each reporting branch above falls through to here.
    patch.refused = true;
    return patch;
}

std::unique_ptr<PatchFile> PatchFile::create(const PatchRequest& request, const frame::Input& input,
                                             std::vector<frame::FileIdentity> kept, bool check,
                                             frame::Diagnostics& diagnostics) {
    // Refused before anything is written, rather than when the patch is put in place after
    // the output.
    const int refusal = frame::check_staged_file(*request.path, input, kept).commit_error;
    // Only this refusal is acted on now. Another commit error is left for the file's own creation
    // or commit to report.
    if (refusal == frame::error_output_is_input) {
        diagnostics.fail(frame::quoted(*request.path), "cannot write: " + frame::error_text(refusal));
        return nullptr;
    }
    // `kept` is moved only here because the check above still needed it. The patch is staged
    // afresh rather than from the input, since write_patch fills it from its first byte and shares
    // none of the input's layout.
    std::unique_ptr<RebuiltFile> file = RebuiltFile::create(*request.path, input, std::move(kept), check,
                                                            EarlierOutput::kept, diagnostics, frame::Staged::afresh);
    if (!file) return nullptr;
    // The constructor is private, so std::make_unique cannot be used. The object holds `input` by
    // reference, and the input must therefore outlive it.
    return std::unique_ptr<PatchFile>(new PatchFile(request.format, input, std::move(file)));
}

int PatchFile::write(const PatchedOutput& output, const std::string& input_path,
                     const std::function<std::string(const frame::InputSource&)>& name_of,
                     frame::Diagnostics& diagnostics) {
    // Under check write_with does not call the lambda and returns a result with no failure, so
    // commit goes on to report what the check found.
    const RebuildResult written =
        file_->write_with([&](frame::OutputFile& file) { return write_patch(format_, input_, output, file); });
    // A source is set when the failure belongs to a span's file; without one, a failed read is
    // blamed on the input.
    return file_->commit(written, written.source ? name_of(*written.source) : input_path, diagnostics);
}

// Sources are matched to entries by address, not by content or name. Each source in `output` must
// therefore be the very object that `changed` points to, because the search result is dereferenced
// without a test for the end.
int PatchFile::write(const RebuiltOutput& output, const std::vector<ChangedFile>& changed,
                     const std::function<std::uint64_t(std::size_t)>& old_data_at, const std::string& input_path,
                     const std::function<std::string(std::size_t)>& path_of, frame::Diagnostics& diagnostics) {
    const auto entry_of = [&](const frame::InputSource& data) {
        return std::find_if(changed.begin(), changed.end(), [&](const ChangedFile& file) { return file.data == &data; })
            ->entry;
    };
    return write(
        patched_output(output, input_.size(),
                       [&](const frame::InputSource& data) { return old_data_at(entry_of(data)); }),
        input_path, [&](const frame::InputSource& data) { return path_of(entry_of(data)); }, diagnostics);
}

}  // namespace rebuild

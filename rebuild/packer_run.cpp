// The packer run.
#include "packer_run.hpp"

#include <memory>
#include <utility>

#include "change_report.hpp"
#include "check_option.hpp"
#include "console.hpp"
#include "file_name.hpp"

namespace rebuild {

// Both failures end in one message: a folder that did not open is named by `path`, one that opened
// but could not be listed by its own path.
std::optional<ListedFolder> list_folder(frame::Result<ReadFolder> opened, const std::string& path,
                                        frame::Diagnostics& diagnostics) {
    frame::Result<std::vector<frame::FolderEntry>> listing =
        opened ? opened->top->list() : frame::failure(opened.error());
    if (!listing) {
        diagnostics.fail(frame::quoted(opened ? opened->path : path),
                         "cannot read: " + frame::error_text(listing.error()));
        return std::nullopt;
    }
    return ListedFolder{opened.take(), listing.take()};
}

std::optional<PackerStart> start_packer(const frame::Request& request, const frame::InputKind& kind,
                                        frame::Diagnostics& diagnostics) {
    // Comes first so that a refused patch request ends the run before the input is opened.
    PatchRequest patch = patch_request(request, diagnostics);
    if (patch.refused) return std::nullopt;
    std::unique_ptr<frame::Input> input = frame::open_run_input(request.input_path, kind, diagnostics);
    if (!input) return std::nullopt;
    return PackerStart{std::move(patch), std::move(input)};
}

// The result refers to the request's input path and to the input `start` owns, so both must
// outlive the run. The patch request is copied, since `start` is const.
PackerInput packer_input(const frame::Request& request, const PackerStart& start, const std::string& default_output,
                         ListedFolder folder, std::FILE* out) {
    // Filled by position: the order must follow the members of PackerInput.
    return {request.input_path,
            *start.input,
            request.output_path ? *request.output_path : default_output,
            earlier_output(request.output_path),
            request.has(check_option),
            std::move(folder),
            out,
            start.patch};
}

// The order matters: find_files fills `files_` before the format may refuse them, and changes are
// reported after write_output has succeeded, when the output is in place.
int PackerRun::run() {
    note_namesakes();
    std::vector<frame::FileIdentity> kept;
    format_.find_files(given_.folder.listing, given_.folder.folder, files_, kept);
    if (format_.refuses(given_.input, given_.folder.folder, files_, diagnostics_)) return diagnostics_.status();
    if (const int failed = write_output(std::move(kept))) return failed;
    format_.report_changes(given_.output, diagnostics_);
    report_placed();
    return diagnostics_.status();
}

void PackerRun::note_namesakes() {
    const NamesakesKept namesakes = format_.namesakes_kept();
    if (namesakes.count == 0) return;
    diagnostics_.note(frame::quoted(given_.input_path),
                      namesakes_note(namesakes.count, namesakes.same_name, namesakes.first));
}

// Makes the patch file first, then the rebuilt file, so that failing to create either ends the run
// before the folder is compared.
int PackerRun::write_output(std::vector<frame::FileIdentity> kept) {
    std::unique_ptr<PatchFile> patch;
    if (given_.patch.path) {
        // `kept` is passed on intact here and moved away only for the rebuilt file below, so the
        // two creations cannot simply change places.
        patch = PatchFile::create(given_.patch, given_.input, kept, given_.check, diagnostics_);
        if (!patch) return diagnostics_.status();
    }
    const std::unique_ptr<RebuiltFile> file = given_.patch.only
                                                  ? RebuiltFile::none(given_.input)
                                                  : RebuiltFile::create(given_.output, given_.input, std::move(kept),
                                                                        given_.check, given_.earlier, diagnostics_);
    if (!file) return diagnostics_.status();
    const auto extent = [&](std::size_t entry) { return format_.extent_of(entry); };
    // Returns once the files are compared, though the copy may still run. The function object made
    // from `extent` lasts for this statement alone, which is enough because the constructor does
    // not keep it.
    FolderRebuild rebuilt(given_.input, *file, given_.folder.folder, files_, extent, diagnostics_);
    // Kept in a member because report_placed reads it after this function has returned.
    plan_ = format_.plan(given_.input.size(), rebuilt.changed());
    warn_unplaced();
    const auto path_of = [&](std::size_t entry) { return format_.path_of(entry); };
    // On failure the patch is left unwritten: it describes an output that was not put in place.
    if (const int failed = rebuilt.commit(plan_.output, given_.input_path, path_of, diagnostics_)) return failed;
    if (!patch) return 0;
    // Each changed file is most like its entry's old data, wherever it went.
    const auto old_data_at = [&](std::size_t entry) { return extent(entry).data_at; };
    // `rebuilt` is still alive here, as it must be: changed() points to the sources it owns, from
    // which the files are opened.
    return patch->write(plan_.output, rebuilt.changed(), old_data_at, given_.input_path, path_of, diagnostics_);
}

void PackerRun::warn_unplaced() const {
    for (const UnplacedFile& unplaced : plan_.unplaced) {
        diagnostics_.warn(frame::quoted(format_.path_of(unplaced.entry)), not_placed_text(unplaced.why));
    }
}

void PackerRun::report_placed() const {
    std::size_t moved = 0;
    for (const PlacedFile& placed : plan_.placed) {
        // Counts the moved files: for three placed with `moved` 0, 1 and 1, the summary is given 3
        // placed and 2 moved.
        moved += placed.moved;
        frame::print(given_.out, placed_line(format_.placed_name(placed.entry), placed.moved,
                                             format_.placed_sector(placed), placed.sectors));
    }
    // Printed even when nothing was placed, with counts of 0.
    frame::print(given_.out, change_summary(plan_.placed.size(), moved, "file",
                                            std::string(format_.input_called()) + " grew by " +
                                                counted(plan_.grown_sectors, "sector")));
}

}  // namespace rebuild

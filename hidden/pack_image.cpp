// vimpack: the files of ISO matched to the table's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_image.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base_name.hpp"
#include "change_report.hpp"
#include "console.hpp"
#include "file_name.hpp"
#include "folder_files.hpp"
#include "image_plan.hpp"
#include "input.hpp"
#include "listing.hpp"
#include "output.hpp"
#include "patch_file.hpp"
#include "rebuilt_name.hpp"
#include "run_input.hpp"

namespace hidden {
namespace {

constexpr const char* folder_name = "ISO";

// The folder ISO of the working directory, where vimlorn puts it; when there is none, the
// one beside the image, so that an image dropped on the program finds the folder that
// vimlorn made beside it. The run says when it reads that one.
frame::Result<rebuild::ReadFolder> open_iso_folder(const std::string& input_path, frame::Diagnostics& diagnostics) {
    frame::Result<std::unique_ptr<frame::InputFolder>> here = frame::open_input_folder(folder_name);
    if (here) return rebuild::ReadFolder{folder_name, here.take()};
    const std::string beside = frame::folder_of(input_path);
    if (!frame::is_not_found(here.error()) || beside.empty()) return frame::failure(here.error());
    frame::Result<std::unique_ptr<frame::InputFolder>> other = frame::open_input_folder(beside + folder_name);
    if (!other) return frame::failure(here.error());
    diagnostics.note(frame::quoted(beside + folder_name), "read, beside the image: the working directory holds no ISO");
    return rebuild::ReadFolder{beside + folder_name, other.take()};
}

}  // namespace

int run_vimpack(const frame::Request& request, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::optional<std::string>& output_path = request.output_path;
    const rebuild::PatchRequest patch_request = rebuild::patch_request(request, diagnostics);
    if (patch_request.refused) return diagnostics.status();
    const std::unique_ptr<frame::Input> input = frame::open_run_input(input_path, image_input, diagnostics);
    if (!input) return diagnostics.status();
    const std::optional<std::string> rebuilt_path = rebuild::rebuilt_name(input_path);
    if (!rebuilt_path) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::string output = output_path ? *output_path : *rebuilt_path;

    const std::optional<HiddenTable> table = read_image_table(*input, input_path, diagnostics);
    if (!table) return diagnostics.status();
    frame::ByteReader reader(*input);
    const ImageEntries entries = image_entries(*table, read_iso_volume(reader));
    frame::Result<rebuild::ReadFolder> opened = open_iso_folder(input_path, diagnostics);
    const frame::Result<std::vector<frame::FolderEntry>> listing =
        opened ? opened->top->list() : frame::failure(opened.error());
    if (!listing) {
        return diagnostics.fail(frame::quoted(opened ? opened->path : folder_name),
                                "cannot read: " + frame::error_text(listing.error()));
    }
    const rebuild::ReadFolder iso = opened.take();
    frame::print(stdout, "Files from " + frame::quoted(iso.path) + "\n");
    if (entries.namesakes > 0) {
        diagnostics.note(frame::quoted(input_path),
                         rebuild::namesakes_note(entries.namesakes, "the same name",
                                                 "entry " + std::to_string(entries.first_namesake)));
    }

    std::vector<frame::FileIdentity> kept;
    rebuild::FolderFiles files;
    rebuild::add_folder_files(
        *listing, 0, [&](std::string_view name) { return entries.find(name); },
        "no entry of the image's table has this name; not added", files, kept);
    const auto extent = [&](std::size_t entry) {
        return rebuild::Extent{entries.entries[entry].data_at, entries.entries[entry].sectors};
    };
    // Another disc of the game has the same names: its folder would replace every file. A
    // folder that changes nothing is no harm; an image whose entries hold no data has
    // nothing to match, and takes any folder.
    const bool any_data = std::any_of(entries.entries.begin(), entries.entries.end(),
                                      [](const HiddenEntry& entry) { return entry.sectors > 0; });
    if (!request.foreign_folder && any_data && !rebuild::holds_an_unchanged_file(*input, extent, iso, files) &&
        std::any_of(files.begin(), files.end(), [](const rebuild::FolderFile& found) { return found.changed; })) {
        return diagnostics.fail(frame::quoted(iso.path),
                                "not one of its files holds its entry's data in " + frame::quoted(input_path) +
                                    ": the folder of another disc? nothing written; --foreign-folder takes it all "
                                    "the same (a total conversion)");
    }
    const std::unique_ptr<rebuild::PatchFile> patch =
        patch_request.path ? rebuild::PatchFile::create(patch_request, *input, kept, request.check, diagnostics)
                           : nullptr;
    if (patch_request.path && !patch) return diagnostics.status();
    const std::unique_ptr<rebuild::RebuiltFile> file =
        patch_request.only ? rebuild::RebuiltFile::none(*input)
                           : rebuild::RebuiltFile::create(output, *input, std::move(kept), request.check,
                                                          rebuild::earlier_output(output_path), diagnostics);
    if (!file) return diagnostics.status();
    rebuild::FolderRebuild rebuilt(*input, *file, iso, files, extent, diagnostics);

    const ImagePlan plan = plan_image(entries, input->size(), rebuilt.changed());
    const auto path_of = [&](std::size_t entry) { return frame::joined_path(iso.path, entries.entries[entry].name); };
    for (const rebuild::UnplacedFile& unplaced : plan.unplaced) {
        diagnostics.warn(frame::quoted(path_of(unplaced.entry)), rebuild::not_placed_text(unplaced.why));
    }
    if (const int failed = rebuilt.commit(plan.output, input_path, path_of, diagnostics)) return failed;
    if (patch) {
        const auto old_data_at = [&](std::size_t entry) { return entries.entries[entry].data_at; };
        const int failed = patch->write(plan.output, rebuilt.changed(), old_data_at, input_path, path_of, diagnostics);
        if (failed) return failed;
    }

    if (plan.volume.raised > 0) {
        diagnostics.note(frame::quoted(output), "ISO 9660 volume size raised from " + std::to_string(plan.volume.from) +
                                                    " to " + rebuild::counted(plan.volume.to, "sector") + " (" +
                                                    rebuild::counted(plan.volume.raised, "volume descriptor") +
                                                    "); nothing else of its file system is changed");
    }
    if (plan.volume.left > 0) {
        diagnostics.warn(frame::quoted(output), "ISO 9660 volume size not raised in " +
                                                    rebuild::counted(plan.volume.left, "volume descriptor") + ": " +
                                                    plan.volume.why_left);
    }
    std::size_t moved = 0;
    for (const rebuild::PlacedFile& placed : plan.placed) {
        moved += placed.moved;
        frame::print(stdout, rebuild::placed_line(frame::listed_name(entries.entries[placed.entry].name), placed.moved,
                                                  placed.start, placed.sectors));
    }
    frame::print(stdout,
                 rebuild::change_summary(plan.placed.size(), moved, "file",
                                         "the image grew by " + rebuild::counted(plan.grown_sectors, "sector")));
    return diagnostics.status();
}

}  // namespace hidden

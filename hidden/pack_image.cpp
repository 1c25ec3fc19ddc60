// vimpack: the files of ISO matched to the table's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_image.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "base_name.hpp"
#include "change_report.hpp"
#include "console.hpp"
#include "folder_files.hpp"
#include "image_plan.hpp"
#include "input.hpp"
#include "output.hpp"
#include "rebuilt_name.hpp"
#include "worker_threads.hpp"

namespace hidden {
namespace {

constexpr const char* folder_name = "ISO";

// The folder ISO of the working directory, where vimlorn puts it; when there is none, the
// one beside the image, so that an image dropped on the program finds the folder that
// vimlorn made beside it. The run says when it reads that one.
rebuild::ReadFolder open_iso_folder(const std::string& input_path, int& error, frame::Diagnostics& diagnostics) {
    rebuild::ReadFolder folder{folder_name, frame::open_input_folder(folder_name, error)};
    const std::string beside = frame::folder_of(input_path);
    if (folder.top || !frame::is_not_found(error) || beside.empty()) return folder;
    int beside_error = 0;
    std::unique_ptr<frame::InputFolder> other = frame::open_input_folder(beside + folder_name, beside_error);
    if (!other) return folder;
    error = 0;
    folder = {beside + folder_name, std::move(other)};
    diagnostics.note(frame::quoted(folder.path), "read, beside the image: the working directory holds no ISO");
    return folder;
}

}  // namespace

int run_vimpack(const std::string& input_path, const std::optional<std::string>& output_path,
                frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(frame::quoted(input_path), frame::error_text(error));
    const std::optional<std::string> rebuilt = rebuild::rebuilt_name(input_path);
    if (!rebuilt) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::string output = output_path ? *output_path : *rebuilt;

    const std::optional<HiddenTable> table = read_image_table(*input, input_path, diagnostics);
    if (!table) return diagnostics.status();
    frame::ByteReader reader(*input);
    const ImageEntries entries = image_entries(*table, read_iso_volume(reader));
    rebuild::ReadFolder iso = open_iso_folder(input_path, error, diagnostics);
    const std::vector<frame::FolderEntry> listing = iso.top ? iso.top->list(error) : std::vector<frame::FolderEntry>{};
    if (error) return diagnostics.fail(frame::quoted(iso.path), "cannot read: " + frame::error_text(error));
    if (entries.namesakes > 0) {
        diagnostics.note(frame::quoted(input_path),
                         std::to_string(entries.namesakes) + (entries.namesakes == 1 ? " entry keeps its" : " entries keep their") +
                             " data: a later entry of the same name takes the file (the first: entry " +
                             std::to_string(entries.first_namesake) + ")");
    }

    std::vector<frame::FileIdentity> kept;
    rebuild::FolderFiles files;
    rebuild::add_folder_files(
        listing, 0, [&](std::string_view name) { return entries.find(name); },
        "no entry of the image's table has this name; not added", files, kept);
    const std::unique_ptr<frame::StagedFile> staged = frame::create_staged_file(output, *input, kept, error);
    if (!staged) return diagnostics.fail(frame::quoted(output), "cannot create: " + frame::error_text(error));
    // The image's own bytes are copied while the files are compared: the copy needs no
    // plan, and the changes are laid over it afterwards.
    frame::FillResult base;
    const auto copy_base = [&] { base = rebuild::write_base(*input, *staged); };
    std::vector<std::thread> copier = frame::start_threads(1, copy_base);
    if (copier.empty()) copy_base();
    const auto extent_of = [&](std::size_t entry) {
        return rebuild::Extent{entries.entries[entry].data_at, entries.entries[entry].sectors};
    };
    rebuild::compare_all(*input, extent_of, iso, files);
    std::deque<rebuild::FolderFileSource> sources;
    std::vector<rebuild::ChangedFile> changed;
    for (const rebuild::FolderFile& file : files) {
        if (!file.why.empty()) diagnostics.warn(frame::quoted(iso.path_of(file)), file.why);
        if (file.changed) changed.push_back({file.entry, &sources.emplace_back(iso, file)});
    }
    std::sort(changed.begin(), changed.end(),
              [](const rebuild::ChangedFile& a, const rebuild::ChangedFile& b) { return a.entry < b.entry; });

    const ImagePlan plan = plan_image(entries, input->size(), changed);
    for (const rebuild::UnplacedFile& unplaced : plan.unplaced) {
        diagnostics.warn(frame::quoted(iso.path + "/" + entries.entries[unplaced.entry].name),
                         std::string("does not fit in place, and cannot be moved: ") + unplaced.why + "; not packed");
    }
    for (std::thread& thread : copier) thread.join();
    const rebuild::RebuildResult written = base.read_error || base.write_error
                                               ? rebuild::RebuildResult{base.read_error, base.write_error, nullptr}
                                               : rebuild::write_pieces(plan.output, *staged);
    // A failed read names the changed file it was of, or else the image.
    std::string source = input_path;
    for (const rebuild::ChangedFile& file : changed) {
        if (written.read_error && file.data == written.source) source = iso.path + "/" + entries.entries[file.entry].name;
    }
    if (const int failed = rebuild::commit_rebuilt(written, *staged, output, source, diagnostics)) return failed;

    if (plan.volume.too_large) {
        diagnostics.warn(frame::quoted(output), "its ISO 9660 volume size is left at " +
                                                    rebuild::counted(plan.volume.from, "sector") +
                                                    ": the image's sectors are more than a 32-bit size counts");
    } else if (plan.volume.descriptors > 0) {
        diagnostics.note(frame::quoted(output),
                         "ISO 9660 volume size raised from " + std::to_string(plan.volume.from) + " to " +
                             rebuild::counted(plan.volume.to, "sector") + " (" +
                             rebuild::counted(plan.volume.descriptors, "volume descriptor") +
                             "); nothing else of its file system is changed");
    }
    std::size_t moved = 0;
    for (const rebuild::PlacedFile& placed : plan.placed) {
        moved += placed.moved;
        frame::print(stdout, entries.entries[placed.entry].name + "  " +
                                 (placed.moved ? "moved to sector " + std::to_string(placed.start) + ", "
                                               : std::string("in place, ")) +
                                 rebuild::counted(placed.sectors, "sector") + "\n");
    }
    frame::print(stdout, rebuild::change_summary(plan.placed.size(), moved, "file",
                                                 "the image grew by " + rebuild::counted(plan.grown_sectors, "sector")));
    return diagnostics.status();
}

}  // namespace hidden

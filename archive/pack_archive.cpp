// korpack: the folder's files matched to the archive's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_archive.hpp"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "archive_walk.hpp"
#include "change_report.hpp"
#include "console.hpp"
#include "file_name.hpp"
#include "folder_files.hpp"
#include "listing.hpp"
#include "output.hpp"
#include "pack_plan.hpp"
#include "patch_file.hpp"
#include "rebuilt_name.hpp"
#include "run_input.hpp"

namespace archive {
namespace {

using rebuild::FolderFile;
using rebuild::FolderFiles;

// Finds the files of a table folder and the entries they stand for.
void list_table_folder(const ArchiveEntries& entries, const std::string& folder, rebuild::ReadFolder& pack,
                       FolderFiles& files, std::vector<frame::FileIdentity>& kept) {
    const frame::Result<std::unique_ptr<frame::InputFolder>> opened = pack.top->folder(folder);
    const frame::Result<std::vector<frame::FolderEntry>> listing =
        opened ? (*opened)->list() : frame::failure(opened.error());
    if (!listing) {
        const int error = listing.error();
        const std::string why = error == frame::error_folder_is_link ? frame::error_text(error)
                                                                     : "cannot read: " + frame::error_text(error);
        files.push_back({0, folder, why + "; its files are not packed"});
        return;
    }
    const auto index = static_cast<std::uint32_t>(pack.names.size());
    pack.names.push_back(folder);
    rebuild::add_folder_files(
        *listing, index, [&](std::string_view name) { return entries.find(folder, name); },
        "no entry of the archive has this name; not added", files, kept);
}

}  // namespace

int run_korpack(const frame::Request& request, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::optional<std::string>& output_path = request.output_path;
    const rebuild::PatchRequest patch_request = rebuild::patch_request(request, diagnostics);
    if (patch_request.refused) return diagnostics.status();
    const std::unique_ptr<frame::Input> input = frame::open_run_input(input_path, archive_input, diagnostics);
    if (!input) return diagnostics.status();
    const std::optional<std::string> root = frame::run_top_folder(input_path, diagnostics);
    if (!root) return diagnostics.status();
    const std::string output = output_path ? *output_path : *rebuild::rebuilt_name(input_path);

    frame::ByteReader reader(*input);
    const frame::Result<ArchiveEntries> read = read_entries(reader);
    if (!read) return diagnostics.fail(frame::quoted(input_path), frame::read_fault_text(read.error()));
    const ArchiveEntries& entries = *read;
    if (entries.too_many) {
        return diagnostics.fail(frame::quoted(input_path), std::string(shared_file_tables) + "; nothing written");
    }
    frame::Result<std::unique_ptr<frame::InputFolder>> top = frame::open_input_folder(*root);
    const frame::Result<std::vector<frame::FolderEntry>> listing = top ? (*top)->list() : frame::failure(top.error());
    if (!listing) return diagnostics.fail(frame::quoted(*root), "cannot read: " + frame::error_text(listing.error()));
    rebuild::ReadFolder pack{*root, top.take()};
    if (entries.namesakes > 0) {
        diagnostics.note(
            frame::quoted(input_path),
            rebuild::namesakes_note(entries.namesakes, "the same folder and name", entries.first_namesake));
    }

    std::vector<frame::FileIdentity> kept;
    FolderFiles files;
    for (const frame::FolderEntry& folder : *listing) {
        kept.push_back(folder.identity);
        const bool table = entries.folders.count(folder.name) > 0;
        if (!table && rebuild::is_backup_name(folder.name)) continue;
        if (table && (folder.kind == frame::FolderEntry::folder || folder.kind == frame::FolderEntry::link)) {
            list_table_folder(entries, folder.name, pack, files, kept);
        } else {
            files.push_back({0, folder.name,
                             folder.kind == frame::FolderEntry::folder
                                 ? "no table of the archive has this folder; not added"
                                 : "not a table folder; not added"});
        }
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
    const auto extent = [&](std::size_t entry) { return extent_of(entries.entries[entry]); };
    rebuild::FolderRebuild rebuilt(*input, *file, pack, files, extent, diagnostics);

    const PackPlan plan = plan_pack(entries, input->size(), rebuilt.changed());
    for (const UnplacedFile& unplaced : plan.unplaced) {
        diagnostics.warn(frame::quoted(frame::joined_path(*root, entries.entries[unplaced.entry].path())),
                         rebuild::not_placed_text(unplaced.why));
    }
    const auto path_of = [&](std::size_t entry) { return frame::joined_path(*root, entries.entries[entry].path()); };
    if (const int failed = rebuilt.commit(plan.output, input_path, path_of, diagnostics)) return failed;
    if (patch) {
        const auto old_data_at = [&](std::size_t entry) { return extent(entry).data_at; };
        const int failed = patch->write(plan.output, rebuilt.changed(), old_data_at, input_path, path_of, diagnostics);
        if (failed) return failed;
    }

    std::size_t moved = 0;
    for (const PlacedFile& placed : plan.placed) {
        const PackEntry& entry = entries.entries[placed.entry];
        moved += placed.moved;
        frame::print(stdout, rebuild::placed_line(entry.folder() + "\\" + frame::listed_name(entry.name), placed.moved,
                                                  entry.base_sector + placed.start, placed.sectors));
    }
    frame::print(stdout,
                 rebuild::change_summary(plan.placed.size(), moved, "file",
                                         "the archive grew by " + rebuild::counted(plan.grown_sectors, "sector")));
    return diagnostics.status();
}

}  // namespace archive

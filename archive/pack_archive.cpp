// korpack: the folder's files matched to the archive's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_archive.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>
#include <memory>
#include <vector>

#include "base_name.hpp"
#include "console.hpp"
#include "extraction.hpp"
#include "input.hpp"
#include "input_folder.hpp"
#include "output.hpp"
#include "pack_plan.hpp"

namespace archive {
namespace {

// A file of the folder, as found and then compared with its entry's extraction. Its folder
// is an index into the folders' paths: a path of its own would double korpack's memory on
// archives of many files.
struct FolderFile {
    FolderFile(std::uint32_t folder_, std::string name_, std::string why_ = "")
        : folder(folder_), name(std::move(name_)), why(std::move(why_)) {}

    std::uint32_t folder;
    std::string name;
    std::size_t entry = ArchiveEntries::none;  // none: not compared, and `why` says why
    std::string why;                           // a warning, shown in the folder's order
    std::unique_ptr<frame::Input> data;        // kept open when changed, for the copy
    bool changed = false;
};

// A deque: grown by parts, it never holds the old and the new copy of every file at once.
using FolderFiles = std::deque<FolderFile>;

// The paths of the folder korbex made (first) and of its table folders.
using FolderPaths = std::vector<std::string>;

std::string path_of(const FolderPaths& folders, const FolderFile& file) {
    return folders[file.folder] + "/" + file.name;
}

// Finds the files of a table folder and the entries they stand for.
void list_table_folder(const ArchiveEntries& entries, const std::string& folder, FolderPaths& folders,
                       FolderFiles& files, std::vector<frame::FileIdentity>& kept) {
    const auto index = static_cast<std::uint32_t>(folders.size());
    folders.push_back(folders.front() + "/" + folder);
    int error = 0;
    const std::vector<frame::FolderEntry> listing = frame::list_folder(folders.back(), error);
    if (error) {
        files.push_back({0, folder, "cannot read: " + frame::error_text(error) + "; its files are not packed"});
        return;
    }
    for (const frame::FolderEntry& file : listing) {
        kept.push_back(file.identity);
        FolderFile found{index, file.name};
        const std::size_t entry = entries.find(folder, file.name);
        if (entry == ArchiveEntries::none) {
            found.why = "no entry of the archive has this name; not added";
        } else if (file.kind != frame::FolderEntry::file) {
            found.why = "not a regular file; not packed";
        } else {
            found.entry = entry;
        }
        files.push_back(std::move(found));
    }
}

void compare(const frame::Input& archive, const ArchiveEntries& entries, const FolderPaths& folders,
             FolderFile& file) {
    int error = 0;
    file.data = frame::open_input(path_of(folders, file), error);
    if (!file.data) {
        file.why = "cannot open: " + frame::error_text(error) + "; not packed";
        return;
    }
    file.changed = differs_from_extraction(archive, entries.entries[file.entry], *file.data, error);
    if (error) file.why = "cannot compare: " + frame::read_fault_text(error) + "; not packed";
    if (error || !file.changed) file.data.reset();
}

// Compares every file found with its entry's extraction, on the extractors' workers: the
// reading of both is most of korpack's time.
void compare_all(const frame::Input& archive, const ArchiveEntries& entries, const FolderPaths& folders,
                 FolderFiles& files) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            if (files[i].entry != ArchiveEntries::none) compare(archive, entries, folders, files[i]);
        }
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned i = 1; i < frame::extraction_workers(); ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are, and this one, share the work.
    }
    work();
    for (std::thread& worker : workers) worker.join();
}

std::string sectors_text(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " sector" : " sectors");
}

}  // namespace

int run_korpack(const std::string& input_path, const std::optional<std::string>& output_path,
                frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(frame::quoted(input_path), frame::error_text(error));
    const std::optional<std::string> root = frame::base_name(input_path);
    if (!root) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::string output = output_path ? *output_path : *frame::rebuilt_name(input_path);

    frame::ByteReader reader(*input);
    const ArchiveEntries entries = read_entries(reader);
    if (entries.read_error) {
        return diagnostics.fail(frame::quoted(input_path), frame::read_fault_text(entries.read_error));
    }
    if (entries.too_many) {
        return diagnostics.fail(frame::quoted(input_path), "its tables name more entries than it has room for (table "
                                                           "records share their file tables); nothing written");
    }
    const std::vector<frame::FolderEntry> listing = frame::list_folder(*root, error);
    if (error) return diagnostics.fail(frame::quoted(*root), "cannot read: " + frame::error_text(error));
    if (entries.namesakes > 0) {
        diagnostics.note(frame::quoted(input_path),
                         std::to_string(entries.namesakes) + (entries.namesakes == 1 ? " entry keeps its" : " entries keep their") +
                             " data: a later entry of the same folder and name takes the file (the first: " +
                             entries.first_namesake + ")");
    }

    std::vector<frame::FileIdentity> kept;
    FolderPaths folders = {*root};
    FolderFiles files;
    for (const frame::FolderEntry& folder : listing) {
        kept.push_back(folder.identity);
        if (folder.kind == frame::FolderEntry::folder && entries.folders.count(folder.name)) {
            list_table_folder(entries, folder.name, folders, files, kept);
        } else {
            files.push_back({0, folder.name,
                             folder.kind == frame::FolderEntry::folder ? "no table of the archive has this folder; not added"
                                                                       : "not a table folder; not added"});
        }
    }
    const std::unique_ptr<frame::StagedFile> staged = frame::create_staged_file(output, *input, kept, error);
    if (!staged) return diagnostics.fail(frame::quoted(output), "cannot create: " + frame::error_text(error));
    // The archive's own bytes are copied while the files are compared: the copy needs no
    // plan, and the changes are laid over it afterwards.
    frame::FillResult base;
    std::thread copier;
    try {
        copier = std::thread([&] { base = frame::write_base(*input, *staged); });
    } catch (const std::system_error&) {
        base = frame::write_base(*input, *staged);
    }
    compare_all(*input, entries, folders, files);
    std::vector<ChangedFile> changed;
    for (const FolderFile& file : files) {
        if (!file.why.empty()) diagnostics.warn(frame::quoted(path_of(folders, file)), file.why);
        if (file.changed) changed.push_back({file.entry, file.data.get()});
    }
    std::sort(changed.begin(), changed.end(), [](const ChangedFile& a, const ChangedFile& b) { return a.entry < b.entry; });

    const PackPlan plan = plan_pack(entries, input->size(), changed);
    for (const UnplacedFile& unplaced : plan.unplaced) {
        diagnostics.warn(frame::quoted(*root + "/" + entries.entries[unplaced.entry].path()),
                         std::string("does not fit in place, and cannot be moved: ") + unplaced.why + "; not packed");
    }
    if (copier.joinable()) copier.join();
    const frame::RebuildResult written = base.read_error || base.write_error
                                             ? frame::RebuildResult{base.read_error, base.write_error, nullptr}
                                             : frame::write_pieces(plan.output, *staged);
    // A failed read names the changed file it was of, or else the archive.
    std::string source = input_path;
    for (const ChangedFile& file : changed) {
        if (written.read_error && file.data == written.source) source = *root + "/" + entries.entries[file.entry].path();
    }
    if (const int failed = frame::commit_rebuilt(written, *staged, output, source, diagnostics)) return failed;

    std::size_t moved = 0;
    for (const PlacedFile& placed : plan.placed) {
        const PackEntry& entry = entries.entries[placed.entry];
        moved += placed.moved;
        frame::print(stdout, entry.folder() + "\\" + entry.name + "  " +
                                 (placed.moved ? "moved to sector " + std::to_string(entry.base_sector + placed.start) + ", "
                                               : std::string("in place, ")) +
                                 sectors_text(placed.sectors) + "\n");
    }
    frame::print(stdout, std::to_string(plan.placed.size()) + (plan.placed.size() == 1 ? " file" : " files") +
                             " changed: " + std::to_string(plan.placed.size() - moved) + " in place, " +
                             std::to_string(moved) + " moved; the archive grew by " +
                             sectors_text(plan.grown_sectors) + "\n");
    return diagnostics.status();
}

}  // namespace archive

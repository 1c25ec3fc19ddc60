// korpack: the folder's files matched to the archive's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_archive.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "base_name.hpp"
#include "console.hpp"
#include "input.hpp"
#include "input_folder.hpp"
#include "output.hpp"
#include "pack_plan.hpp"

namespace archive {
namespace {

struct FolderFiles {
    std::vector<std::unique_ptr<frame::Input>> open;  // the changed files, kept for the copy
    std::vector<ChangedFile> changed;
    std::vector<frame::FileIdentity> kept;  // the input and every file of the folder
};

// Compares each file of a table folder with its entry's extraction.
void compare_folder(const frame::Input& archive, const ArchiveEntries& entries, const std::string& root,
                    const std::string& folder, FolderFiles& files, frame::Diagnostics& diagnostics) {
    const std::string path = root + "/" + folder;
    int error = 0;
    const std::vector<frame::FolderEntry> listing = frame::list_folder(path, error);
    if (error) {
        diagnostics.warn(frame::quoted(path), "cannot read: " + frame::error_text(error) + "; its files are not packed");
        return;
    }
    for (const frame::FolderEntry& file : listing) {
        files.kept.push_back(file.identity);
        const std::string file_path = path + "/" + file.name;
        const auto entry = entries.by_path.find(folder + "/" + file.name);
        if (entry == entries.by_path.end()) {
            diagnostics.warn(frame::quoted(file_path), "no entry of the archive has this name; not added");
            continue;
        }
        if (file.kind != frame::FolderEntry::file) {
            diagnostics.warn(frame::quoted(file_path), "not a regular file; not packed");
            continue;
        }
        std::unique_ptr<frame::Input> data = frame::open_input(file_path, error);
        if (!data) {
            diagnostics.warn(frame::quoted(file_path), "cannot open: " + frame::error_text(error) + "; not packed");
            continue;
        }
        const bool changed = differs_from_extraction(archive, entries.entries[entry->second], *data, error);
        if (error) {
            diagnostics.warn(frame::quoted(file_path), "cannot compare: " + frame::read_fault_text(error) + "; not packed");
            continue;
        }
        if (!changed) continue;
        files.changed.push_back({entry->second, data.get()});
        files.open.push_back(std::move(data));
    }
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
    const std::vector<frame::FolderEntry> folders = frame::list_folder(*root, error);
    if (error) return diagnostics.fail(frame::quoted(*root), "cannot read: " + frame::error_text(error));
    if (entries.namesakes > 0) {
        diagnostics.note(frame::quoted(input_path),
                         std::to_string(entries.namesakes) + (entries.namesakes == 1 ? " entry keeps its" : " entries keep their") +
                             " data: a later entry of the same folder and name takes the file (the first: " +
                             entries.first_namesake + ")");
    }

    FolderFiles files;
    files.kept.push_back(input->identity());
    for (const frame::FolderEntry& folder : folders) {
        files.kept.push_back(folder.identity);
        if (folder.kind != frame::FolderEntry::folder || !entries.folders.count(folder.name)) {
            diagnostics.warn(frame::quoted(*root + "/" + folder.name),
                             folder.kind == frame::FolderEntry::folder ? "no table of the archive has this folder; not added"
                                                                       : "not a table folder; not added");
            continue;
        }
        compare_folder(*input, entries, *root, folder.name, files, diagnostics);
    }
    std::sort(files.changed.begin(), files.changed.end(),
              [](const ChangedFile& a, const ChangedFile& b) { return a.entry < b.entry; });

    const PackPlan plan = plan_pack(entries, input->size(), files.changed);
    for (const std::size_t entry : plan.unplaceable) {
        diagnostics.warn(frame::quoted(*root + "/" + entries.entries[entry].path()),
                         "does not fit in place, and its entry's size and start cannot be rewritten alone; not packed");
    }
    const std::unique_ptr<frame::StagedFile> file = frame::create_staged_file(output, files.kept, error);
    if (!file) return diagnostics.fail(frame::quoted(output), "cannot create: " + frame::error_text(error));
    const frame::RebuildResult written = frame::write_rebuilt(*input, plan.output, *file);
    if (written.read_error) {
        std::string source = frame::quoted(input_path);
        for (const ChangedFile& changed : files.changed) {
            if (changed.data == written.source) source = frame::quoted(*root + "/" + entries.entries[changed.entry].path());
        }
        return diagnostics.fail(frame::quoted(output), "not written: " + source + ": " +
                                                         frame::read_fault_text(written.read_error));
    }
    if (written.write_error || (error = file->commit()) != 0) {
        return diagnostics.fail(frame::quoted(output),
                                "cannot write: " + frame::error_text(written.write_error ? written.write_error : error));
    }

    std::size_t moved = 0;
    for (const PlacedFile& placed : plan.placed) {
        const PackEntry& entry = entries.entries[placed.entry];
        moved += placed.moved;
        frame::print(stdout, entry.folder + "\\" + entry.name + "  " +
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

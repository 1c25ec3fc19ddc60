// korpack: the folder's files matched to the archive's entries, the plan written under a
// temporary name and put in place when complete.
#include "pack_archive.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <memory>
#include <vector>

#include "change_report.hpp"
#include "console.hpp"
#include "extraction.hpp"
#include "input.hpp"
#include "input_folder.hpp"
#include "output.hpp"
#include "pack_plan.hpp"
#include "run_input.hpp"
#include "rebuilt_name.hpp"
#include "worker_threads.hpp"

namespace archive {
namespace {

// A file of the folder, as found and then compared with its entry's extraction. Its folder
// is an index into the table folders' names: a path of its own would double korpack's
// memory on archives of many files.
struct FolderFile {
    FolderFile(std::uint32_t folder_, std::string name_, std::string why_ = "")
        : folder(folder_), name(std::move(name_)), why(std::move(why_)) {}

    std::uint32_t folder;
    std::string name;
    std::size_t entry = ArchiveEntries::none;  // none: not compared, and `why` says why
    std::string why;                           // a warning, shown in the folder's order
    bool changed = false;
    // Of the file as compared, so that the copy opens that same file again.
    std::uint64_t size = 0;
    frame::FileIdentity identity;
};

// A deque: grown by parts, it never holds the old and the new copy of every file at once.
using FolderFiles = std::deque<FolderFile>;

// The folder korbex made, held open, and the names of its table folders; files name their
// folder by index, 0 being the top folder itself.
struct PackFolder {
    std::string path;
    std::unique_ptr<frame::InputFolder> top;
    std::vector<std::string> names = {""};

    std::string path_of(std::uint32_t folder) const { return folder ? path + "/" + names[folder] : path; }
    std::string path_of(const FolderFile& file) const { return path_of(file.folder) + "/" + file.name; }
};

// Why a file of the folder is not packed, when it cannot be opened as a file of its own.
std::string not_opened_text(int error) {
    if (error == frame::error_file_is_link) return "is a symbolic link, not packed";
    if (error == frame::error_not_regular_file) return "not a regular file; not packed";
    return "cannot open: " + frame::error_text(error) + "; not packed";
}

// Finds the files of a table folder and the entries they stand for.
void list_table_folder(const ArchiveEntries& entries, const std::string& folder, PackFolder& pack,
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
    for (const frame::FolderEntry& file : *listing) {
        kept.push_back(file.identity);
        FolderFile found{index, file.name};
        const std::size_t entry = entries.find(folder, file.name);
        if (entry == ArchiveEntries::none) {
            found.why = "no entry of the archive has this name; not added";
        } else if (file.kind != frame::FolderEntry::file) {
            found.why = not_opened_text(file.kind == frame::FolderEntry::link ? frame::error_file_is_link
                                                                              : frame::error_not_regular_file);
        } else {
            found.entry = entry;
        }
        files.push_back(std::move(found));
    }
}

// A changed file of the folder, opened again for its copy into the new archive; refused
// if another file took its place since it was compared.
class FolderFileSource final : public frame::InputSource {
public:
    FolderFileSource(const PackFolder& pack, const FolderFile& file) : pack_(pack), file_(file) {}

    std::uint64_t size() const override { return file_.size; }
    frame::Result<std::unique_ptr<frame::Input>> open() const override {
        const frame::Result<std::unique_ptr<frame::InputFolder>> folder = pack_.top->folder(pack_.names[file_.folder]);
        if (!folder) return frame::failure(folder.error());
        frame::Result<std::unique_ptr<frame::Input>> file = (*folder)->file(file_.name);
        if (file && (!(*file)->identity().same_as(file_.identity) || (*file)->size() != file_.size)) {
            return frame::failure(frame::error_file_changed);
        }
        return file;
    }

private:
    const PackFolder& pack_;
    const FolderFile& file_;
};

// Compares files with their entries' extractions, keeping the folder of the last one open:
// files come in their folders' order.
class Comparer {
public:
    Comparer(const frame::Input& archive, const ArchiveEntries& entries, const PackFolder& pack)
        : archive_(archive), entries_(entries), pack_(pack) {}

    void compare(FolderFile& file) {
        if (!folder_ || folder_index_ != file.folder) {
            folder_ = pack_.top->folder(pack_.names[file.folder]);
            folder_index_ = file.folder;
        }
        const frame::Result<std::unique_ptr<frame::Input>> data =
            folder_ ? (*folder_)->file(file.name) : frame::failure(folder_.error());
        if (!data) {
            file.why = not_opened_text(data.error());
            return;
        }
        const frame::Result<bool> differs = differs_from_extraction(archive_, entries_.entries[file.entry], **data);
        file.changed = differs && *differs;
        if (!differs) file.why = "cannot compare: " + frame::read_fault_text(differs.error()) + "; not packed";
        file.size = (*data)->size();
        file.identity = (*data)->identity();
    }

private:
    const frame::Input& archive_;
    const ArchiveEntries& entries_;
    const PackFolder& pack_;
    frame::Result<std::unique_ptr<frame::InputFolder>> folder_ = frame::failure(0);  // none yet
    std::uint32_t folder_index_ = 0;
};

// Compares every file found with its entry's extraction, on the extractors' workers: the
// reading of both is most of korpack's time. Each worker holds at most a folder and a file
// open, however many files there are.
void compare_all(const frame::Input& archive, const ArchiveEntries& entries, const PackFolder& pack,
                 FolderFiles& files) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        Comparer comparer(archive, entries, pack);
        for (std::size_t i; (i = next++) < files.size();) {
            if (files[i].entry != ArchiveEntries::none) comparer.compare(files[i]);
        }
    };
    // Those there are, and this one, share the work.
    std::vector<std::thread> workers = frame::start_threads(frame::extraction_workers() - 1, work);
    work();
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

int run_korpack(const std::string& input_path, const std::optional<std::string>& output_path,
                frame::Diagnostics& diagnostics) {
    const std::unique_ptr<frame::Input> input = frame::open_run_input(input_path, diagnostics);
    if (!input) return diagnostics.status();
    const std::optional<std::string> root = frame::run_base_name(input_path, diagnostics);
    if (!root) return diagnostics.status();
    const std::string output = output_path ? *output_path : *rebuild::rebuilt_name(input_path);

    frame::ByteReader reader(*input);
    const frame::Result<ArchiveEntries> read = read_entries(reader);
    if (!read) return diagnostics.fail(frame::quoted(input_path), frame::read_fault_text(read.error()));
    const ArchiveEntries& entries = *read;
    if (entries.too_many) {
        return diagnostics.fail(frame::quoted(input_path), "its tables name more entries than it has room for (table "
                                                           "records share their file tables); nothing written");
    }
    frame::Result<std::unique_ptr<frame::InputFolder>> top = frame::open_input_folder(*root);
    const frame::Result<std::vector<frame::FolderEntry>> listing = top ? (*top)->list() : frame::failure(top.error());
    if (!listing) return diagnostics.fail(frame::quoted(*root), "cannot read: " + frame::error_text(listing.error()));
    PackFolder pack{*root, top.take()};
    if (entries.namesakes > 0) {
        diagnostics.note(frame::quoted(input_path),
                         std::to_string(entries.namesakes) + (entries.namesakes == 1 ? " entry keeps its" : " entries keep their") +
                             " data: a later entry of the same folder and name takes the file (the first: " +
                             entries.first_namesake + ")");
    }

    std::vector<frame::FileIdentity> kept;
    FolderFiles files;
    for (const frame::FolderEntry& folder : *listing) {
        kept.push_back(folder.identity);
        const bool table = entries.folders.count(folder.name) > 0;
        if (table && (folder.kind == frame::FolderEntry::folder || folder.kind == frame::FolderEntry::link)) {
            list_table_folder(entries, folder.name, pack, files, kept);
        } else {
            files.push_back({0, folder.name,
                             folder.kind == frame::FolderEntry::folder ? "no table of the archive has this folder; not added"
                                                                       : "not a table folder; not added"});
        }
    }
    frame::Result<std::unique_ptr<frame::StagedFile>> created = frame::create_staged_file(output, *input, kept);
    if (!created) return diagnostics.fail(frame::quoted(output), "cannot create: " + frame::error_text(created.error()));
    const std::unique_ptr<frame::StagedFile> staged = created.take();
    // The archive's own bytes are copied while the files are compared: the copy needs no
    // plan, and the changes are laid over it afterwards.
    frame::FillResult base;
    const auto copy_base = [&] { base = rebuild::write_base(*input, *staged); };
    std::vector<std::thread> copier = frame::start_threads(1, copy_base);
    if (copier.empty()) copy_base();
    compare_all(*input, entries, pack, files);
    std::deque<FolderFileSource> sources;
    std::vector<ChangedFile> changed;
    for (const FolderFile& file : files) {
        if (!file.why.empty()) diagnostics.warn(frame::quoted(pack.path_of(file)), file.why);
        if (file.changed) changed.push_back({file.entry, &sources.emplace_back(pack, file)});
    }
    std::sort(changed.begin(), changed.end(), [](const ChangedFile& a, const ChangedFile& b) { return a.entry < b.entry; });

    const PackPlan plan = plan_pack(entries, input->size(), changed);
    for (const UnplacedFile& unplaced : plan.unplaced) {
        diagnostics.warn(frame::quoted(*root + "/" + entries.entries[unplaced.entry].path()),
                         std::string("does not fit in place, and cannot be moved: ") + unplaced.why + "; not packed");
    }
    for (std::thread& thread : copier) thread.join();
    const rebuild::RebuildResult written = base.read_error || base.write_error
                                             ? rebuild::RebuildResult{base.read_error, base.write_error, nullptr}
                                             : rebuild::write_pieces(plan.output, *staged);
    // A failed read names the changed file it was of, or else the archive.
    std::string source = input_path;
    for (const ChangedFile& file : changed) {
        if (written.read_error && file.data == written.source) source = *root + "/" + entries.entries[file.entry].path();
    }
    if (const int failed = rebuild::commit_rebuilt(written, *staged, output, source, diagnostics)) return failed;

    std::size_t moved = 0;
    for (const PlacedFile& placed : plan.placed) {
        const PackEntry& entry = entries.entries[placed.entry];
        moved += placed.moved;
        frame::print(stdout, entry.folder() + "\\" + entry.name + "  " +
                                 (placed.moved ? "moved to sector " + std::to_string(entry.base_sector + placed.start) + ", "
                                               : std::string("in place, ")) +
                                 rebuild::counted(placed.sectors, "sector") + "\n");
    }
    frame::print(stdout, rebuild::change_summary(plan.placed.size(), moved, "file",
                                                 "the archive grew by " + rebuild::counted(plan.grown_sectors, "sector")));
    return diagnostics.status();
}

}  // namespace archive

// korbex: the archive walk, with its output side on disk.
#include "extract_archive.hpp"

#include <memory>

#include "archive_faults.hpp"
#include "archive_walk.hpp"
#include "base_name.hpp"
#include "earlier_file.hpp"
#include "extraction.hpp"
#include "list_archive.hpp"
#include "listing.hpp"
#include "namesakes.hpp"
#include "run_input.hpp"
#include "worker_threads.hpp"

namespace archive {
namespace {

// The entries' names, by table folder, walked before anything is written: so that no
// file's backup takes the name of an entry of its folder, earlier or later, and an entry
// that a later one of its name replaces is not written. The entries are numbered in walk
// order, those with a fault and those of a faulty table left out.
class EntryNames final : public ArchiveVisitor {
public:
    bool table(const TableRecord& table) override {
        folder_name_ = table_folder_name(table.id);
        return !table.fault;
    }
    bool file(const TableRecord&, const FileEntry& entry) override {
        if (entry.fault) return true;
        backups.add(folder_name_, entry.name);
        namesakes.add(folder_name_, entry.name);
        return true;
    }
    void unclosed(const TableRecord*, int) override {}

    frame::EntryBackups backups;
    frame::Namesakes namesakes;

private:
    std::string folder_name_;
};

class Extractor final : public ArchiveVisitor {
public:
    Extractor(const std::string& input_name, frame::OutputFolder& root, extract::Extraction& extraction,
              const EntryNames& names)
        : input_name_(input_name), root_(root), extraction_(extraction), names_(names) {}

    bool table(const TableRecord& table) override {
        folder_name_ = table_folder_name(table.id);
        folder_.reset();
        if (!going_on_) return false;
        if (table.fault) {
            warn(table_record_fault(input_name_, table));
            return false;
        }
        frame::Result<std::unique_ptr<frame::OutputFolder>> folder = root_.folder(folder_name_);
        if (!folder) {
            going_on_ =
                extraction_.folder_not_made(root_.path_of(folder_name_), folder.error(), "; its files are skipped");
            // Its files are met all the same, to be counted as the names were.
            return going_on_;
        }
        folder_ = folder.take();
        return true;
    }

    bool file(const TableRecord&, const FileEntry& entry) override {
        extract::EntryPlace place{input_name_, folder_name_, entry.number};
        if (!folder_) {  // its folder could not be made
            if (!entry.fault) ++named_;
            return true;
        }
        if (entry.fault) {
            warn(entry_fault(place, entry.fault));
            return true;
        }
        const std::uint64_t number = named_++;
        std::string line = folder_name_ + "\\" + entry.name + "  [" + std::to_string(entry.number) + "\\" +
                           std::to_string(entry.count) + "]\n";
        return going_on_ =
                   extraction_.extract(folder_, {entry.name, entry.data_at, entry.sectors, std::move(place),
                                                 std::move(line), names_.backups.taken(folder_name_, entry.name),
                                                 names_.namesakes.replaced(number, folder_name_, entry.name)});
    }

    void unclosed(const TableRecord* table, int fault) override {
        // A table whose folder could not be made is walked only to count its entries.
        if (going_on_ && (!table || folder_)) warn(unclosed_fault(input_name_, table, fault));
    }

private:
    void warn(extract::Report report) { extraction_.warn(std::move(report.what), std::move(report.why)); }

    const std::string& input_name_;
    frame::OutputFolder& root_;
    extract::Extraction& extraction_;
    const EntryNames& names_;
    std::string folder_name_;
    std::uint64_t named_ = 0;  // entries numbered as EntryNames numbers them
    // Shared with the workers still writing its files after the walk has moved on.
    std::shared_ptr<frame::OutputFolder> folder_;
    bool going_on_ = true;
};

}  // namespace

void extract_archive(const frame::Input& input, const std::string& input_name, frame::OutputFolder& root,
                     std::FILE* progress, frame::Diagnostics& diagnostics, unsigned workers) {
    frame::ByteReader reader(input);
    EntryNames names;
    walk_archive(reader, names);
    extract::Extraction extraction(input, progress, diagnostics, workers);
    Extractor extractor(input_name, root, extraction, names);
    walk_archive(reader, extractor);
    extraction.finish();
    extraction.report_kept(root.path(), "the archive");
}

int run_korbex(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::unique_ptr<frame::Input> input = frame::open_run_input(input_path, archive_input, diagnostics);
    if (!input) return diagnostics.status();
    // The listing reads the input alone: it names no output.
    if (request.has(extract::list_option)) {
        list_archive(*input, input_path, out, diagnostics);
        return diagnostics.status();
    }
    const std::optional<std::string> base = frame::run_top_folder(input_path, diagnostics);
    if (!base) return diagnostics.status();
    const frame::Result<std::unique_ptr<frame::OutputFolder>> root = frame::open_output_folder(*base, *input);
    if (!root) return diagnostics.fail(frame::named(root.failure(), frame::quoted(*base), "create directory"));
    extract_archive(*input, input_path, **root, out, diagnostics, frame::extraction_workers());
    return diagnostics.status();
}

}  // namespace archive

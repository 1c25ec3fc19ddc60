// korbex: the archive walk, with its output side on disk.
#include "extract_archive.hpp"

#include <memory>

#include "archive_walk.hpp"
#include "base_name.hpp"
#include "extract_file.hpp"

namespace archive {
namespace {

class Extractor final : public ArchiveVisitor {
public:
    Extractor(const frame::Input& input, const std::string& input_name, frame::OutputFolder& root,
              std::FILE* progress, frame::Diagnostics& diagnostics)
        : input_(input), input_name_(input_name), root_(root), progress_(progress),
          diagnostics_(diagnostics) {}

    bool table(const TableRecord& table) override {
        folder_name_ = table_folder_name(table.id);
        folder_.reset();
        if (!going_on_) return false;
        if (table.fault) {
            diagnostics_.warn(frame::quoted(input_name_) + ": table record " + std::to_string(table.number),
                              frame::read_fault_text(table.fault));
            return false;
        }
        int error = 0;
        folder_ = root_.folder(folder_name_, error);
        if (!folder_) {
            going_on_ = frame::report_not_made(root_.path_of(folder_name_), "cannot create directory", error,
                                               diagnostics_, "; its files are skipped");
        }
        return folder_ != nullptr;
    }

    bool file(const TableRecord&, const FileEntry& entry) override {
        const frame::EntryPlace place{input_name_, folder_name_, entry.number};
        if (entry.fault) {
            diagnostics_.warn(frame::describe(place), frame::read_fault_text(entry.fault) + ", skipped");
            return true;
        }
        const std::string line = folder_name_ + "\\" + entry.name + "  [" +
                                 std::to_string(entry.number) + "\\" +
                                 std::to_string(entry.count) + "]\n";
        return going_on_ = frame::extract_file(input_, {entry.name, entry.data_at, entry.sectors, place, line},
                                               *folder_, progress_, diagnostics_);
    }

    void unclosed(const TableRecord* table, int fault) override {
        if (!going_on_) return;
        const std::string what = table ? folder_name_ + " (table record " + std::to_string(table->number) + "), file table"
                                       : std::string("table directory");
        diagnostics_.warn(frame::quoted(input_name_) + ": " + what, frame::read_fault_text(fault));
    }

private:
    const frame::Input& input_;
    const std::string& input_name_;
    frame::OutputFolder& root_;
    std::FILE* progress_;
    frame::Diagnostics& diagnostics_;
    std::string folder_name_;
    std::unique_ptr<frame::OutputFolder> folder_;
    bool going_on_ = true;
};

}  // namespace

void extract_archive(const frame::Input& input, const std::string& input_name,
                     frame::OutputFolder& root, std::FILE* progress,
                     frame::Diagnostics& diagnostics) {
    frame::ByteReader reader(input);
    Extractor extractor(input, input_name, root, progress, diagnostics);
    walk_archive(reader, extractor);
}

int run_korbex(const std::string& input_path, frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(frame::quoted(input_path), frame::error_text(error));
    const std::optional<std::string> base = frame::base_name(input_path);
    if (!base) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::unique_ptr<frame::OutputFolder> root = frame::open_output_folder(*base, *input, error);
    if (!root) {
        return diagnostics.fail(frame::quoted(*base), "cannot create directory: " + frame::error_text(error));
    }
    extract_archive(*input, input_path, *root, stdout, diagnostics);
    return diagnostics.status();
}

}  // namespace archive

// The archive listing: a visitor of the same walk that extraction follows.
#include "list_archive.hpp"

#include "archive_faults.hpp"
#include "archive_walk.hpp"
#include "listing.hpp"

namespace archive {
namespace {

// One pass of the listing over the walk: the names first, then the lines.
class Lister final : public ArchiveVisitor {
public:
    enum class Pass { names, lines };

    Lister(const std::string& input_name, extract::Listing& listing, std::uint64_t most_entries, Pass pass)
        : input_name_(input_name), listing_(listing), most_entries_(most_entries), pass_(pass) {}

    // Whether the walk met more entries than the archive has room for, and stopped.
    bool too_many() const { return entries_met_ > most_entries_; }

    bool table(const TableRecord& table) override {
        if (table.fault) warn(table_record_fault(input_name_, table));
        return !table.fault;
    }

    bool file(const TableRecord& table, const FileEntry& entry) override {
        // The listing keeps every name until it knows their actions.
        if (++entries_met_ > most_entries_) return false;
        // Tables of one id share their folder; the record tells them apart.
        const std::string folder = table_folder_name(table.id);
        if (entry.fault) {
            warn(entry_fault({input_name_, folder, entry.number}, entry.fault));
            return true;
        }
        const std::string id = table_id_text(table.id);
        const std::string number = std::to_string(entry.number);
        if (pass_ == Pass::lines) {
            return listing_.entry(id + "\t" + number + "\t", folder, entry.name, entry.data_at, entry.sectors);
        }
        listing_.name(folder, entry.name,
                      "table " + id + " (record " + std::to_string(table.number) + ") entry " + number);
        return true;
    }

    void unclosed(const TableRecord* table, int fault) override { warn(unclosed_fault(input_name_, table, fault)); }

private:
    void warn(const extract::Report& report) {
        if (pass_ == Pass::lines) listing_.warn(report);
    }

    const std::string& input_name_;
    extract::Listing& listing_;
    const std::uint64_t most_entries_;
    const Pass pass_;
    std::uint64_t entries_met_ = 0;
};

}  // namespace

void list_archive(const frame::Input& input, const std::string& input_name, std::FILE* out,
                  frame::Diagnostics& diagnostics) {
    extract::Listing listing(input, out, diagnostics, "table\tentry\t");
    Lister namer(input_name, listing, most_entries(input.size()), Lister::Pass::names);
    frame::ByteReader names_reader(input);
    walk_archive(names_reader, namer);
    if (namer.too_many()) {
        diagnostics.fail(frame::quoted(input_name), std::string(shared_file_tables) + "; nothing listed");
        return;
    }
    listing.start_lines();
    Lister printer(input_name, listing, most_entries(input.size()), Lister::Pass::lines);
    frame::ByteReader lines_reader(input);
    walk_archive(lines_reader, printer);
}

}  // namespace archive

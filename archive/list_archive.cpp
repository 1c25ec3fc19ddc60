// The archive listing: a visitor of the same walk that extraction follows.
#include "list_archive.hpp"

#include "archive_faults.hpp"
#include "archive_walk.hpp"
#include "listing.hpp"

namespace archive {
namespace {

class Lister final : public ArchiveVisitor {
public:
    Lister(const std::string& input_name, frame::Listing& listing, std::uint64_t most_entries)
        : input_name_(input_name), listing_(listing), most_entries_(most_entries) {}

    // Whether the walk met more entries than the archive has room for, and stopped.
    bool too_many() const { return entries_met_ > most_entries_; }

    bool table(const TableRecord& table) override {
        if (table.fault) listing_.warn(table_record_fault(input_name_, table));
        return !table.fault;
    }

    bool file(const TableRecord& table, const FileEntry& entry) override {
        // The listing keeps every entry until it knows their actions.
        if (++entries_met_ > most_entries_) return false;
        // Tables of one id share their folder; the record tells them apart.
        const std::string folder = table_folder_name(table.id);
        if (entry.fault) {
            listing_.warn(entry_fault({input_name_, folder, entry.number}, entry.fault));
            return true;
        }
        const std::string id = table_id_text(table.id);
        const std::string number = std::to_string(entry.number);
        listing_.entry(id + "\t" + number + "\t", folder, entry.name, entry.data_at, entry.sectors,
                       "table " + id + " (record " + std::to_string(table.number) + ") entry " + number);
        return true;
    }

    void unclosed(const TableRecord* table, int fault) override {
        listing_.warn(unclosed_fault(input_name_, table, fault));
    }

private:
    const std::string& input_name_;
    frame::Listing& listing_;
    const std::uint64_t most_entries_;
    std::uint64_t entries_met_ = 0;
};

}  // namespace

void list_archive(const frame::Input& input, const std::string& input_name, frame::Diagnostics& diagnostics) {
    frame::ByteReader reader(input);
    frame::Listing listing(input, diagnostics, "table\tentry\t");
    Lister lister(input_name, listing, most_entries(input.size()));
    walk_archive(reader, lister);
    if (lister.too_many()) {
        diagnostics.fail(frame::quoted(input_name), std::string(shared_file_tables) + "; nothing listed");
        return;
    }
    listing.finish();
}

}  // namespace archive

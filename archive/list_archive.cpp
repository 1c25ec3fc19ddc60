// The archive listing: a visitor of the same walk that extraction follows.
#include "list_archive.hpp"

#include "archive_faults.hpp"
#include "archive_walk.hpp"
#include "listing.hpp"

namespace archive {
namespace {

class Lister final : public ArchiveVisitor {
public:
    Lister(const std::string& input_name, frame::Listing& listing) : input_name_(input_name), listing_(listing) {}

    bool table(const TableRecord& table) override {
        if (table.fault) listing_.warn(table_record_fault(input_name_, table));
        return !table.fault;
    }

    bool file(const TableRecord& table, const FileEntry& entry) override {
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
};

}  // namespace

void list_archive(const frame::Input& input, const std::string& input_name, frame::Diagnostics& diagnostics) {
    frame::ByteReader reader(input);
    frame::Listing listing(input, diagnostics, "table\tentry\t");
    Lister lister(input_name, listing);
    walk_archive(reader, lister);
    listing.finish();
}

}  // namespace archive

// The archive walk.
#include "archive_walk.hpp"

#include "sectors.hpp"

namespace archive {
namespace {

// How many records a table ends with, and why it ends there when not at its closing
// record.
struct Count {
    std::uint32_t records;
    int fault;
};

Count count_tables(frame::ByteReader& reader) {
    std::uint32_t count = 0;
    // The id takes 4 bytes and the skip 28, so reads fall at 0, 32, 64. A failed read gives zero
    // too, so it ends the loop like the terminator, with its fault beside the count.
    for (reader.seek(0);; reader.skip(record_size - 4), ++count) {
        if (reader.u32le() == 0) return {count, reader.fault()};
    }
}

Count count_entries(frame::ByteReader& reader, std::uint64_t entries_at) {
    std::uint32_t count = 0;
    for (reader.seek(entries_at);; reader.skip(entry_size - 1), ++count) {
        if (reader.u8() == 0) return {count, reader.fault()};
    }
}

TableRecord read_table(frame::ByteReader& reader, std::uint32_t index) {
    // Seeks by index because walking the previous table's entries has moved the reader.
    reader.seek(std::uint64_t{index} * record_size);
    TableRecord table{reader.u32le(), index + 1, 0, 0};
    const std::uint32_t base_sector = reader.u32le();
    table.fault = reader.fault();
    table.entries_at = base_sector * frame::sector_size;
    return table;
}

FileEntry read_entry(frame::ByteReader& reader, const TableRecord& table, std::uint32_t index, std::uint32_t count) {
    reader.seek(table.entries_at + std::uint64_t{index} * entry_size);
    FileEntry entry{index + 1, count, reader.name(name_width), 0, 0, 0};
    reader.skip(size_field_at - name_width);
    entry.sectors = reader.u32le();
    const std::uint32_t start = reader.u32le();
    entry.fault = reader.fault();
    // The start counts from the table's own base sector: base 2 and start 3 give 4096 + 6144 =
    // 10240.
    entry.data_at = table.entries_at + start * frame::sector_size;
    return entry;
}

}  // namespace

void walk_archive(frame::ByteReader& reader, ArchiveVisitor& visitor) {
    const Count tables = count_tables(reader);
    bool last_faulty = false;
    for (std::uint32_t i = 0; i < tables.records; ++i) {
        const TableRecord table = read_table(reader, i);
        last_faulty = table.fault != 0;
        if (!visitor.table(table) || table.fault) continue;
        const Count entries = count_entries(reader, table.entries_at);
        bool last_entry_faulty = false;
        for (std::uint32_t j = 0; j < entries.records; ++j) {
            const FileEntry entry = read_entry(reader, table, j, entries.records);
            last_entry_faulty = entry.fault != 0;
            // Ends the whole walk, not just this table, and no unclosed call follows.
            if (!visitor.file(table, entry)) return;
        }
        // An entry cut off after its first byte is still counted, and file() has already passed on
        // its fault; the flag keeps that cut from being reported twice. With no entries it stays
        // false, so the fault is reported here.
        if (entries.fault && !last_entry_faulty) visitor.unclosed(&table, entries.fault);
    }
    if (tables.fault && !last_faulty) visitor.unclosed(nullptr, tables.fault);
}

std::string table_id_text(std::uint32_t id) { return std::to_string(static_cast<std::int32_t>(id)); }

std::string table_folder_name(std::uint32_t id) { return "Table " + table_id_text(id); }

}  // namespace archive

// The archive walk.
#include "archive_walk.hpp"

#include "sector_copy.hpp"

namespace archive {
namespace {

constexpr std::uint64_t record_size = 32;
constexpr std::uint64_t entry_size = 48;
constexpr std::size_t name_width = 24;
constexpr std::uint64_t unread_after_name = 12;

std::uint32_t count_tables(frame::ByteReader& reader) {
    std::uint32_t count = 0;
    for (reader.seek(0);; reader.skip(record_size - 4), ++count) {
        if (reader.u32le() == 0) return count;  // the terminator, or the end of the input
    }
}

std::uint32_t count_entries(frame::ByteReader& reader, std::uint64_t entries_at) {
    std::uint32_t count = 0;
    for (reader.seek(entries_at);; reader.skip(entry_size - 1), ++count) {
        if (reader.u8() == 0) return count;
    }
}

TableRecord read_table(frame::ByteReader& reader, std::uint32_t index) {
    reader.seek(index * record_size);
    TableRecord table{reader.u32le(), false, 0};
    const std::uint32_t base_sector = reader.u32le();
    table.located = !reader.ended();
    table.entries_at = base_sector * frame::sector_size;
    return table;
}

FileEntry read_entry(frame::ByteReader& reader, const TableRecord& table, std::uint32_t index,
                     std::uint32_t count) {
    reader.seek(table.entries_at + index * entry_size);
    FileEntry entry{index + 1, count, reader.name(name_width), false, 0, 0};
    reader.skip(unread_after_name);
    entry.sectors = reader.u32le();
    const std::uint32_t start = reader.u32le();
    entry.complete = !reader.ended();
    entry.data_at = table.entries_at + start * frame::sector_size;
    return entry;
}

}  // namespace

void walk_archive(frame::ByteReader& reader, ArchiveVisitor& visitor) {
    const std::uint32_t tables = count_tables(reader);
    for (std::uint32_t i = 0; i < tables; ++i) {
        const TableRecord table = read_table(reader, i);
        if (!visitor.table(table) || !table.located) continue;
        const std::uint32_t entries = count_entries(reader, table.entries_at);
        for (std::uint32_t j = 0; j < entries; ++j) {
            visitor.file(table, read_entry(reader, table, j, entries));
        }
    }
}

std::string table_folder_name(std::uint32_t id) {
    return "Table " + std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace archive

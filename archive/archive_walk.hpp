// The .dat archive: its table directory and file tables, read without touching any file.
//
// Layout (little-endian 32-bit words, sectors of 2048 bytes):
//   table directory at byte 0: 32-byte records {id, base sector, third word, 20 unread
//     bytes}, ended by a record whose id is 0;
//   file table of a table at base sector × 2048: 48-byte entries {name[24], 12 unread
//     bytes, size in sectors, start sector, 4 unread bytes}, ended by an entry whose
//     first name byte is 0. A file's data lies at (base sector + start) × 2048.
#pragma once

#include <cstdint>
#include <string>

#include "byte_reader.hpp"
#include "input.hpp"

namespace archive {

// The layout's sizes and field positions, in bytes.
constexpr std::uint64_t record_size = 32;          // a table directory record
constexpr std::uint64_t entry_size = 48;           // a file table entry
constexpr std::size_t name_width = 24;             // the entry's name field, first
constexpr std::uint64_t size_field_at = 24 + 12;   // then the size in sectors,
constexpr std::uint64_t start_field_at = 24 + 16;  // and the start sector

struct TableRecord {
    std::uint32_t id;
    std::uint32_t number;      // from 1, in directory order
    int fault;                 // 0, or why its base sector could not be read
    std::uint64_t entries_at;  // byte position of the file table
};

struct FileEntry {
    std::uint32_t number;  // from 1 within its table
    std::uint32_t count;   // entries in its table
    std::string name;
    int fault;  // 0, or why its name, size or start could not be read
    std::uint64_t data_at;
    std::uint32_t sectors;
};

class ArchiveVisitor {
public:
    virtual ~ArchiveVisitor() = default;
    // Returns false to pass over the table's files.
    virtual bool table(const TableRecord& table) = 0;
    // Returns false to stop the walk.
    virtual bool file(const TableRecord& table, const FileEntry& entry) = 0;
    // The directory (`table` null) or a table's file table ended without its closing
    // record: cut off by the end of the input, or a read failed. Not called when the last
    // record or entry before that point was itself faulty (it was reported with it).
    virtual void unclosed(const TableRecord* table, int fault) = 0;
};

// Walks the directory in record order and each table in entry order. The directory ends
// at its terminating record or at the first record whose id cannot be read; a file table
// at its terminating entry or at the first entry whose first byte cannot be read.
// Positions are computed in 64 bits, so archives of 2 GiB or more work.
void walk_archive(frame::ByteReader& reader, ArchiveVisitor& visitor);

// What korbex and korpack take, named where a folder is given instead.
constexpr frame::InputKind archive_input{"the archive", ".dat"};

// The most entries a walk of an archive of `size` bytes meets that have bytes of their own:
// as many as it holds 48-byte entries. More means table records share their file tables, so
// that a few kilobytes name millions of entries; a tool that keeps what it meets turns such
// an archive away (shared_file_tables) before its memory grows past the input's measure.
constexpr std::uint64_t most_entries(std::uint64_t size) { return size / entry_size; }
constexpr const char* shared_file_tables =
    "its tables name more entries than it has room for (table records share their file tables)";

// The id as the archive's folders show it: a signed number (0xFFFFFFFF is "-1").
std::string table_id_text(std::uint32_t id);

// "Table %d", with the id shown as above (0xFFFFFFFF is "Table -1").
std::string table_folder_name(std::uint32_t id);

}  // namespace archive

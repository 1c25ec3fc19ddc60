// The archive rebuilt from its original and the folder korbex made of it: which entry each
// folder file stands for, which files changed, and where their data goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "byte_reader.hpp"
#include "folder_files.hpp"
#include "occupied_ranges.hpp"
#include "packer_run.hpp"
#include "placement.hpp"
#include "rebuilt_output.hpp"

namespace archive {

// An entry whose data a folder file may replace.
struct PackEntry {
    std::uint32_t table_id;
    std::string name;
    std::uint32_t number;  // from 1 within its table
    std::uint64_t entry_at;
    std::uint64_t base_sector;
    std::uint64_t data_at;
    std::uint32_t sectors;

    std::string folder() const;  // "Table <id>"
    std::string path() const;    // "Table <id>" and the name, joined as messages show them
};

struct ArchiveEntries {
    // The entries korbex extracts, the last of each folder and name only, each where the
    // first of its folder and name is in walk order.
    std::vector<PackEntry> entries;
    // Earlier namesakes, which keep their data: how many, and the first in walk order.
    std::size_t namesakes = 0;
    std::string first_namesake;                              // "Table <id>, entry <n>"
    std::unordered_map<std::string, std::uint32_t> folders;  // every table folder, and its table id
    // Every byte the walk reads and every complete entry's data. Sealed.
    rebuild::OccupiedRanges occupied;
    std::uint64_t data_end = 0;  // one past the end of the last complete entry's data
    // A record, entry or table the walk reads runs to the end of the input and is cut off
    // there: bytes put after the end would become part of it.
    bool cut_off = false;
    // The tables name more entries than the archive has room for entries of its own (table
    // records share file tables): the walk stopped there, and nothing is to be packed.
    bool too_many = false;

    static constexpr std::size_t none = rebuild::FolderFile::none;  // as the folder's files have it
    // The entry that the file `name` of the table folder `folder` stands for (names alike
    // as file_name_key takes them), or none.
    std::size_t find(const std::string& folder, std::string_view name) const;

    // Entry indices sorted on table id and name key, for find: a few bytes an entry, where
    // a map of paths would take a hundred.
    std::vector<std::uint32_t> by_name;
};

// Walks the archive as korbex does. Entries korbex skips (unsafe names, cut off) are not
// packed; their records and data are kept as they are. Meets at most as many entries as the
// archive holds 48-byte entries, kept or skipped, so that tables sharing one file table many
// times over cannot make its memory grow past the input's own measure (too_many).
// Fails with the first read of the walk that failed.
frame::Result<ArchiveEntries> read_entries(frame::ByteReader& reader);

// The bytes korbex extracts for `entry`: its sectors of the archive.
inline rebuild::Extent extent_of(const PackEntry& entry) { return {entry.data_at, entry.sectors}; }

// Whether `file` holds other bytes than korbex extracts for `entry` (as the packers
// compare them).
inline frame::Result<bool> differs_from_extraction(const frame::Input& archive, const PackEntry& entry,
                                                   const frame::Input& file) {
    return rebuild::differs_from_extraction(archive, extent_of(entry), file);
}

using rebuild::ChangedFile;  // its entry: into ArchiveEntries::entries
using rebuild::PlacedFile;   // its start: counted from its table's base sector
using rebuild::UnplacedFile;

using rebuild::PackPlan;

// Places each changed file: in place when its sectors fit in the entry's old ones and no
// other byte the walk reads lies there (size field rewritten, freed sectors zeros);
// otherwise from the first whole sector past the archive and every entry's data (start and
// size rewritten). The rest of a file's last sector is zeros.
PackPlan plan_pack(const ArchiveEntries& entries, std::uint64_t input_size, const std::vector<ChangedFile>& changed);

}  // namespace archive

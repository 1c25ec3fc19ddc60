// The disc image rebuilt from its original and the folder ISO that vimlorn made of it:
// which entry each file of ISO stands for, and where the changed files' data goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder_files.hpp"
#include "hidden_table.hpp"
#include "iso_volume.hpp"
#include "occupied_ranges.hpp"
#include "packer_run.hpp"
#include "placement.hpp"
#include "rebuilt_output.hpp"
#include "udf_anchor.hpp"

namespace hidden {

struct ImageEntries {
    // The entries vimlorn extracts, in table order: the last of each name only.
    std::vector<HiddenEntry> entries;
    // Earlier namesakes, which keep their data: how many, and the first in table order.
    std::size_t namesakes = 0;
    std::uint32_t first_namesake = 0;  // its entry number
    // Whatever anything reads: every entry's data (those vimlorn skips too), the table's
    // sectors and the ISO 9660 volume descriptors. Sealed.
    rebuild::OccupiedRanges occupied;
    std::uint64_t data_end = 0;  // one past the end of every entry's data
    IsoVolume volume;

    // The entry that the file `name` of ISO stands for (names alike as file_name_key takes
    // them), or rebuild::FolderFile::none.
    std::size_t find(std::string_view name) const;

    std::map<std::string, std::size_t> by_name;  // by name key
};

// The entries of `table`, read whole, in an image whose volume descriptors are `volume`.
// Entries vimlorn skips (unsafe names, on Windows its rule too) keep their data.
ImageEntries image_entries(const HiddenTable& table, IsoVolume volume);

// What a mastering tool keeps beside the set at sector 16 that must follow the image's size.
struct VolumeCopies {
    std::optional<IsoSession> last_session;  // xorriso's, whose copy that set is
    std::optional<UdfAnchor> udf_anchor;     // at sector 256
};

// The copies in the image of `reader`, whose entries are `entries`: none in a hidden file's
// data or the table; a failed read fails the whole.
frame::Result<VolumeCopies> read_volume_copies(frame::ByteReader& reader, const ImageEntries& entries);

// What became of the image's ISO 9660 volume size.
struct VolumeSizeChange {
    std::uint32_t from = 0;             // the primary descriptor's
    std::uint64_t to = 0;               // the image's new count of sectors
    std::size_t raised = 0;             // how many descriptors' sizes were raised,
    std::size_t raised_in_session = 0;  // how many of them in the last session's set,
    std::uint64_t session_start = 0;    // which starts there and counts from there
    std::size_t left = 0;               // how many were too small and could not be raised,
    const char* why_left = nullptr;     // and why
};

// A sector of the output that the plan makes, with the source a piece reads it from.
struct MadeSector {
    explicit MadeSector(std::string sector_bytes) : bytes(std::move(sector_bytes)), source(bytes) {}
    const std::string bytes;
    const frame::MemoryInput source;
};

// What became of the image's UDF anchors.
struct UdfAnchorCopy {
    std::unique_ptr<MadeSector> sector;  // the copy of sector 256's, when one was made,
    std::uint64_t at = 0;                // in this sector: the output's last
    const char* why_not = nullptr;       // why none could be made where one was needed
};

struct ImagePlan {
    rebuild::PackPlan files;  // placed files' starts count from sector 0
    VolumeSizeChange volume;
    UdfAnchorCopy udf_anchor;
};

// Places each changed file (their entries into ImageEntries::entries): in place when its
// sectors fit in the entry's old ones and nothing else read lies there (size field
// rewritten, freed sectors zeros); otherwise from the first whole sector past the image and
// every entry's data (start and size rewritten). When the image grows and has a UDF anchor
// at sector 256, a copy of it follows all data, in the new last sector, so that two anchors
// stand where UDF looks for them; nothing is written at N - 256, which may hold moved
// files. Then its ISO 9660 volume size, if it has one, is raised to the new count of
// sectors in every descriptor that gives a smaller one (in the last session's set, to that
// count less the session's start), unless a hidden file's data holds that field.
ImagePlan plan_image(const ImageEntries& entries, const VolumeCopies& copies, std::uint64_t input_size,
                     const std::vector<rebuild::ChangedFile>& changed);

}  // namespace hidden

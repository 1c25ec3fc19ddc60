// The ISO 9660 volume descriptors of a disc image, as far as vimpack touches them: the set
// begins at sector 16 with the primary descriptor (type 1) and ends with the set terminator
// (type 255); each descriptor is a sector whose bytes 1 to 5 are "CD001". The primary and
// every supplementary descriptor (type 2) give the volume's size in sectors at bytes 80 to
// 87: a 32-bit word little-endian, then the same word big-endian.
//
// xorriso's images on a file or a disk hold each session in whole 64 KiB (32 sectors): the
// first from sector 32, each later one from the first multiple of 32 past the end of the
// one before, each with a set of its own 16 sectors into it whose sizes count from the
// session's start. The set at sector 16, in the 64 KiB before the first session, is a copy
// of the last session's set whose sizes count from sector 0, so that they reach that
// session's end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.hpp"
#include "occupied_ranges.hpp"

namespace hidden {

constexpr std::uint64_t iso_first_descriptor_sector = 16;
constexpr std::uint8_t iso_primary = 1;
constexpr std::uint8_t iso_supplementary = 2;
constexpr std::uint8_t iso_set_terminator = 255;
constexpr std::uint64_t iso_identifier_at = 1;
constexpr std::string_view iso_identifier = "CD001";
constexpr std::uint64_t iso_volume_size_at = 80;
constexpr std::uint64_t iso_volume_size_width = 8;
constexpr std::uint64_t iso_session_alignment = 32;  // sectors: 64 KiB

struct VolumeSizeField {
    std::uint64_t at;       // byte position in the image
    std::uint32_t sectors;  // as it says, little-endian half
};

struct IsoVolume {
    bool present = false;                // sector 16 holds a primary volume descriptor
    std::vector<VolumeSizeField> sizes;  // the primary's, then every supplementary's
    std::uint64_t descriptors_end = 0;   // one past the last descriptor of the set read
};

// Reads the descriptor set from sector 16 of the session that starts at `session_start`
// (0: the image's own) up to its terminator, a sector that is not a descriptor, or the end
// of the input, whichever comes first; a later session's within its first 64 KiB. A read
// that fails is no end of the set: it fails the whole.
frame::Result<IsoVolume> read_iso_volume(frame::ByteReader& reader, std::uint64_t session_start = 0);

// The set of a later session whose copy `volume` is (that of sector 16).
struct IsoSession {
    std::uint64_t start;  // its first sector, from which its sizes count
    IsoVolume volume;
};

// The last session of xorriso's chain, when the set at sector 16 is its copy: followed from
// sector 32 while each session's set is there, and no set lies in `read` (a hidden file's
// data, the hidden table); none when the chain does not end where `volume` says. A failed
// read fails the whole.
frame::Result<std::optional<IsoSession>> read_last_session(frame::ByteReader& reader, const IsoVolume& volume,
                                                           const rebuild::OccupiedRanges& read);

// The 8 bytes of a volume size field holding `sectors`.
std::string volume_size_bytes(std::uint32_t sectors);

}  // namespace hidden

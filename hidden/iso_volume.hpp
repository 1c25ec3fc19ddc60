// The ISO 9660 volume descriptors of a disc image, as far as vimpack touches them: the set
// begins at sector 16 with the primary descriptor (type 1) and ends with the set terminator
// (type 255); each descriptor is a sector whose bytes 1 to 5 are "CD001". The primary and
// every supplementary descriptor (type 2) give the volume's size in sectors at bytes 80 to
// 87: a 32-bit word little-endian, then the same word big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.hpp"

namespace hidden {

constexpr std::uint64_t iso_first_descriptor_sector = 16;
constexpr std::uint8_t iso_primary = 1;
constexpr std::uint8_t iso_supplementary = 2;
constexpr std::uint8_t iso_set_terminator = 255;
constexpr std::uint64_t iso_identifier_at = 1;
constexpr std::string_view iso_identifier = "CD001";
constexpr std::uint64_t iso_volume_size_at = 80;
constexpr std::uint64_t iso_volume_size_width = 8;

struct VolumeSizeField {
    std::uint64_t at;       // byte position in the image
    std::uint32_t sectors;  // as it says, little-endian half
};

struct IsoVolume {
    bool present = false;                // sector 16 holds a primary volume descriptor
    std::vector<VolumeSizeField> sizes;  // the primary's, then every supplementary's
    std::uint64_t descriptors_end = 0;   // one past the last descriptor of the set read
};

// Reads the descriptor set from sector 16 up to its terminator, a sector that is not a
// descriptor, or the end of the input, whichever comes first. A read that fails is no end
// of the set: it fails the whole.
frame::Result<IsoVolume> read_iso_volume(frame::ByteReader& reader);

// The 8 bytes of a volume size field holding `sectors`.
std::string volume_size_bytes(std::uint32_t sectors);

}  // namespace hidden

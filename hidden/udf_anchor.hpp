// The UDF anchor volume descriptor pointer of a disc image with a UDF file system (alone,
// or beside ISO 9660 as a bridge): a reader finds the volume through anchors at two or more
// of sector 256, the last sector N and N - 256, each pointing to the volume descriptor
// sequences. A UDF descriptor begins with a 16-byte tag: identifier (16 bits; 2 for an
// anchor), version (16), checksum (8: the sum of the tag's other 15 bytes, modulo 256), a
// reserved byte, serial number (16), the CRC of the descriptor's bytes after the tag (16),
// how many bytes that CRC covers (16), and the sector the descriptor lies in (32), all
// little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_reader.hpp"
#include "occupied_ranges.hpp"

namespace hidden {

constexpr std::uint64_t udf_anchor_sector = 256;
constexpr std::uint16_t udf_anchor_identifier = 2;

struct UdfAnchor {
    std::string sector;        // whole, as read
    std::uint16_t crc_length;  // as its tag says
};

// The sector 256, whole, when it holds an anchor (its tag names an anchor lying in sector
// 256, and its checksum and CRC hold) and nothing of `read` lies there (a hidden file's
// data would be the game's bytes, not the file system's); none otherwise.
frame::Result<std::optional<UdfAnchor>> read_udf_anchor(frame::ByteReader& reader, const rebuild::OccupiedRanges& read);

// `anchor` as it reads in `sector`: the tag's location set, its CRC and checksum made anew.
std::string udf_anchor_at(const UdfAnchor& anchor, std::uint32_t sector);

// The descriptor CRC: CRC-ITU-T (x^16 + x^12 + x^5 + 1), from 0, most significant bit first.
std::uint16_t udf_crc(std::string_view bytes);

}  // namespace hidden

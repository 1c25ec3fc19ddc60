// The UDF anchor at sector 256 read and checked, and its copy for another sector.
#include "udf_anchor.hpp"

#include "little_endian.hpp"
#include "sectors.hpp"

namespace hidden {
namespace {

// Reads the UDF anchor in sector 256 and produces a copy that is valid in another sector. The
// reader tests the tag's fields first and loads the whole sector only when they fit, then checks
// the checksum and CRC over it. The copier uses the same two sums to seal a changed tag.
constexpr std::size_t tag_size = 16;
constexpr std::size_t checksum_at = 4;
constexpr std::size_t crc_at = 8;
constexpr std::size_t location_at = 12;

// Needs at least 16 bytes, as the index is not checked. The checksum's own byte is skipped, so the
// result is the same before and after it is stored.
std::uint8_t tag_checksum(std::string_view descriptor) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < tag_size; ++i) {
        if (i != checksum_at) sum += static_cast<unsigned char>(descriptor[i]);
    }
    // Keeps the sum modulo 256: a sum of 300 gives 44.
    return static_cast<std::uint8_t>(sum);
}

}  // namespace

std::uint16_t udf_crc(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // The top bit decides whether the polynomial is mixed in. For the single byte 0x01 the
            // register starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth gives
            // 0x1021.
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

frame::Result<std::optional<UdfAnchor>> read_udf_anchor(frame::ByteReader& reader,
                                                        const rebuild::OccupiedRanges& read) {
    const std::optional<UdfAnchor> none;
    const std::uint64_t at = udf_anchor_sector * frame::sector_size;
    // An input too short for the sector simply has no anchor; that is not a failure.
    if (!reader.holds(at, frame::sector_size) || read.count_overlapping({at, at + frame::sector_size}) > 0) {
        return none;
    }
    reader.seek(at);
    // Each read checked before the next seek, which forgets a failed one.
    const std::uint16_t identifier = reader.u16le();
    if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
    reader.seek(at + checksum_at);
    const std::uint8_t checksum = reader.u8();
    if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
    reader.seek(at + crc_at);
    const std::uint16_t crc = reader.u16le();
    const std::uint16_t crc_length = reader.u16le();
    const std::uint32_t location = reader.u32le();
    if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
    // The length limit keeps the bytes the CRC covers inside the sector; substr would otherwise
    // shorten them silently.
    if (reader.ended() || identifier != udf_anchor_identifier || location != udf_anchor_sector ||
        crc_length > frame::sector_size - tag_size) {
        return none;
    }
    TRY(reader.load(at));
    const std::string sector(reader.held_from(at).substr(0, frame::sector_size));
    // The size is tested first because tag_checksum indexes the tag directly.
    if (sector.size() != frame::sector_size || tag_checksum(sector) != checksum ||
        udf_crc(std::string_view(sector).substr(tag_size, crc_length)) != crc) {
        return none;
    }
    return std::optional<UdfAnchor>(UdfAnchor{sector, crc_length});
}

std::string udf_anchor_at(const UdfAnchor& anchor, std::uint32_t sector) {
    std::string copy = anchor.sector;
    copy.replace(location_at, 4, frame::u32le_bytes(sector));
    // The bytes the CRC covers are the anchor's own, unchanged; made anew all the same, so
    // that the copy holds by itself.
    const std::uint16_t crc = udf_crc(std::string_view(copy).substr(tag_size, anchor.crc_length));
    // Low byte first: 0x1021 is stored as 21 10.
    copy[crc_at] = static_cast<char>(crc & 0xFF);
    copy[crc_at + 1] = static_cast<char>(crc >> 8);
    // Comes last, because the checksum covers the location and CRC bytes just written.
    copy[checksum_at] = static_cast<char>(tag_checksum(copy));
    return copy;
}

}  // namespace hidden

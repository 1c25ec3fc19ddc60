// Reading the ISO 9660 volume descriptor set, and its size field written back.
#include "iso_volume.hpp"

#include "hidden_table.hpp"
#include "little_endian.hpp"
#include "sectors.hpp"

namespace hidden {

frame::Result<IsoVolume> read_iso_volume(frame::ByteReader& reader, std::uint64_t session_start) {
    IsoVolume volume;
    // The set lies before the hidden table, which is the game's and no descriptor, and a
    // later session's in its first 64 KiB: an image of "CD001" sectors without a terminator
    // costs no memory past that.
    const std::uint64_t first = session_start + iso_first_descriptor_sector;
    const std::uint64_t end =
        session_start == 0 ? table_at : (session_start + iso_session_alignment) * frame::sector_size;
    for (std::uint64_t sector = first;
         (sector + 1) * frame::sector_size <= end && reader.holds(sector * frame::sector_size, frame::sector_size);
         ++sector) {
        const std::uint64_t at = sector * frame::sector_size;
        reader.seek(at);
        const std::uint8_t type = reader.u8();
        if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
        reader.seek(at + iso_identifier_at);
        if (reader.name(iso_identifier.size()) != iso_identifier || reader.ended()) {
            if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
            break;
        }
        if (sector == first && type != iso_primary) break;
        if (type == iso_primary || type == iso_supplementary) {
            reader.seek(at + iso_volume_size_at);
            const std::uint32_t sectors = reader.u32le();
            if (reader.read_error()) return frame::failure(reader.read_error(), {}, "read");
            if (reader.ended()) break;
            volume.sizes.push_back({at + iso_volume_size_at, sectors});
        }
        volume.present = true;
        volume.descriptors_end = at + frame::sector_size;
        if (type == iso_set_terminator) break;
    }
    return volume;
}

frame::Result<std::optional<IsoSession>> read_last_session(frame::ByteReader& reader, const IsoVolume& volume,
                                                           const rebuild::OccupiedRanges& read) {
    if (volume.sizes.empty()) return std::nullopt;
    const std::uint64_t volume_end = volume.sizes.front().sectors;
    std::optional<IsoSession> last;
    // Each session is at least one sector long, so the next starts 32 sectors later or more.
    for (std::uint64_t start = iso_session_alignment; start < volume_end;) {
        frame::Result<IsoVolume> read_set = read_iso_volume(reader, start);
        if (!read_set) return read_set.failure();
        IsoVolume set = read_set.take();
        if (set.sizes.empty()) break;
        const std::uint64_t sectors = set.sizes.front().sectors;
        const std::uint64_t set_at = (start + iso_first_descriptor_sector) * frame::sector_size;
        if (sectors == 0 || start + sectors > volume_end || read.count_overlapping({set_at, set.descriptors_end}) > 0) {
            break;
        }
        last = IsoSession{start, std::move(set)};
        start = (start + sectors + iso_session_alignment - 1) / iso_session_alignment * iso_session_alignment;
    }
    if (!last || last->start + last->volume.sizes.front().sectors != volume_end) return std::optional<IsoSession>();
    return last;
}

std::string volume_size_bytes(std::uint32_t sectors) {
    const std::string little = frame::u32le_bytes(sectors);
    return little + std::string(little.rbegin(), little.rend());
}

}  // namespace hidden

// Reading the ISO 9660 volume descriptor set, and its size field written back.
#include "iso_volume.hpp"

#include "hidden_table.hpp"
#include "little_endian.hpp"
#include "sectors.hpp"

namespace hidden {

frame::Result<IsoVolume> read_iso_volume(frame::ByteReader& reader) {
    IsoVolume volume;
    // The set lies before the hidden table, which is the game's and no descriptor: an image
    // of "CD001" sectors without a terminator costs no memory past that.
    for (std::uint64_t sector = iso_first_descriptor_sector;
         (sector + 1) * frame::sector_size <= table_at && reader.holds(sector * frame::sector_size, frame::sector_size);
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
        if (sector == iso_first_descriptor_sector && type != iso_primary) break;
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

std::string volume_size_bytes(std::uint32_t sectors) {
    const std::string little = frame::u32le_bytes(sectors);
    return little + std::string(little.rbegin(), little.rend());
}

}  // namespace hidden

// The image's plan: entries found by name, changed files placed, the volume size raised.
#include "image_plan.hpp"

#include <algorithm>

#include "file_name.hpp"
#include "little_endian.hpp"
#include "namesakes.hpp"
#include "sectors.hpp"

namespace hidden {

std::size_t ImageEntries::find(std::string_view name) const {
    const auto found = by_name.find(frame::file_name_key(name));
    return found == by_name.end() ? rebuild::FolderFile::none : found->second;
}

ImageEntries image_entries(const HiddenTable& table, IsoVolume volume) {
    ImageEntries image;
    image.volume = std::move(volume);
    if (image.volume.present) {
        image.occupied.add({iso_first_descriptor_sector * frame::sector_size, image.volume.descriptors_end});
    }
    // Whole sectors: a file's data sharing the table's last sector would overwrite entries.
    image.occupied.add(
        {table_at / frame::sector_size * frame::sector_size, rebuild::sectors_for(table_end) * frame::sector_size});
    // Of the entries of one name (namesakes.hpp), the last takes the file; earlier ones keep
    // their data.
    frame::Namesakes namesakes;
    for (const HiddenEntry& entry : table) {
        const std::uint64_t data_end = entry.data_at + std::uint64_t{entry.sectors} * frame::sector_size;
        image.occupied.add({entry.data_at, data_end});
        image.data_end = std::max(image.data_end, data_end);
        namesakes.add("", entry.name);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const HiddenEntry& entry = table[i];
        if (frame::unsafe_file_name(entry.name)) continue;
        if (!namesakes.replaced(i, "", entry.name)) {
            image.entries.push_back(entry);
        } else if (image.namesakes++ == 0) {
            image.first_namesake = entry.number;
        }
    }
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        image.by_name.emplace(frame::file_name_key(image.entries[i].name), i);
    }
    image.occupied.seal();
    return image;
}

frame::Result<VolumeCopies> read_volume_copies(frame::ByteReader& reader, const ImageEntries& entries) {
    frame::Result<std::optional<IsoSession>> last_session = read_last_session(reader, entries.volume, entries.occupied);
    if (!last_session) return last_session.failure();
    frame::Result<std::optional<UdfAnchor>> udf_anchor = read_udf_anchor(reader, entries.occupied);
    if (!udf_anchor) return udf_anchor.failure();
    return VolumeCopies{last_session.take(), udf_anchor.take()};
}

namespace {

// Places one changed file, in place or after the end, into `plan`.
void place_file(const ImageEntries& entries, const rebuild::ChangedFile& file, rebuild::FilePlacer& placer,
                rebuild::PackPlan& plan) {
    const HiddenEntry& entry = entries.entries[file.entry];
    const std::uint64_t sectors = rebuild::sectors_for(file.data->size());
    const std::uint64_t old_end = entry.data_at + std::uint64_t{entry.sectors} * frame::sector_size;
    const std::uint64_t fields_at = table_at + (entry.number - 1) * entry_size + start_field_at;
    const std::uint64_t size_at = table_at + (entry.number - 1) * entry_size + size_field_at;
    // The table's sectors are read by all; another entry's data over the fields would
    // change with them. Its own data counts as read only while it stays there.
    const bool size_alone = entries.occupied.count_overlapping({size_at, size_at + 4}) == 1;
    const bool own_over_fields = entry.data_at < fields_at + 8 && fields_at < old_end;
    const bool fields_alone =
        entries.occupied.count_overlapping({fields_at, fields_at + 8}) == 1 + (own_over_fields ? 1 : 0);
    if (rebuild::fits_in_place(entries.occupied, entry.data_at, entry.sectors, sectors, size_alone)) {
        placer.put_in_place(entry.data_at, entry.sectors, *file.data);
        if (sectors != entry.sectors) {
            placer.put_field(size_at, frame::u32le_bytes(static_cast<std::uint32_t>(sectors)));
        }
        plan.placed.push_back(
            {file.entry, false, entry.data_at / frame::sector_size, static_cast<std::uint32_t>(sectors)});
        return;
    }
    const std::uint64_t start = placer.next_sector();
    const char* why = !fields_alone ? "its entry's start and size lie in another entry's data"
                                    : rebuild::beyond_32_bit_fields(
                                          sectors, start, "the end of the image lies too far for a 32-bit start");
    if (why) {
        plan.unplaced.push_back({file.entry, why});
        return;
    }
    placer.put_at_end(*file.data);
    placer.put_field(fields_at, frame::u32le_bytes(static_cast<std::uint32_t>(start)) +
                                    frame::u32le_bytes(static_cast<std::uint32_t>(sectors)));
    plan.placed.push_back({file.entry, true, start, static_cast<std::uint32_t>(sectors)});
}

// The copy of the UDF anchor in the grown image's new last sector.
UdfAnchorCopy copy_udf_anchor(const UdfAnchor& anchor, rebuild::FilePlacer& placer) {
    UdfAnchorCopy copy;
    const std::uint64_t at = placer.next_sector();
    if (!rebuild::fits_32_bits(at)) {
        copy.why_not = "the new last sector lies past the 32-bit sector numbers of UDF";
        return copy;
    }
    copy.sector = std::make_unique<MadeSector>(udf_anchor_at(anchor, static_cast<std::uint32_t>(at)));
    copy.at = at;
    placer.put_at_end(copy.sector->source);
    return copy;
}

// Raises the sizes of a set whose session starts at `start` to the image's
// `output_sectors`; returns how many.
std::size_t raise_sizes(const ImageEntries& entries, const std::vector<VolumeSizeField>& sizes, std::uint64_t start,
                        std::uint64_t output_sectors, rebuild::FilePlacer& placer, VolumeSizeChange& volume) {
    std::size_t raised = 0;
    for (const VolumeSizeField& field : sizes) {
        if (start + field.sectors >= output_sectors) continue;
        // The descriptor set itself is one of the ranges read; a file's data is another.
        const char* why = !rebuild::fits_32_bits(output_sectors - start)
                              ? "the image has more sectors than a 32-bit size counts"
                          : entries.occupied.count_overlapping({field.at, field.at + iso_volume_size_width}) > 1
                              ? "a hidden file's data holds it, and would change with it"
                              : nullptr;
        if (why) {
            volume.why_left = why;
            ++volume.left;
            continue;
        }
        placer.put_field(field.at, volume_size_bytes(static_cast<std::uint32_t>(output_sectors - start)));
        ++raised;
    }
    return raised;
}

// The volume size of the set at sector 16, and of the last session's set, raised to the
// grown image's count of sectors.
VolumeSizeChange raise_volume_size(const ImageEntries& entries, const VolumeCopies& copies,
                                   rebuild::FilePlacer& placer) {
    VolumeSizeChange volume;
    const std::uint64_t output_sectors = rebuild::sectors_for(placer.output_size());
    volume.from = entries.volume.sizes.front().sectors;
    volume.raised = raise_sizes(entries, entries.volume.sizes, 0, output_sectors, placer, volume);
    if (copies.last_session) {
        volume.session_start = copies.last_session->start;
        volume.raised_in_session = raise_sizes(entries, copies.last_session->volume.sizes, copies.last_session->start,
                                               output_sectors, placer, volume);
        volume.raised += volume.raised_in_session;
    }
    if (volume.raised > 0) volume.to = output_sectors;
    return volume;
}

}  // namespace

ImagePlan plan_image(const ImageEntries& entries, const VolumeCopies& copies, std::uint64_t input_size,
                     const std::vector<rebuild::ChangedFile>& changed) {
    ImagePlan plan;
    rebuild::FilePlacer placer(input_size, entries.data_end);
    for (const rebuild::ChangedFile& file : changed) place_file(entries, file, placer, plan.files);
    const bool grown = placer.output_size() > input_size;
    if (copies.udf_anchor && grown) plan.udf_anchor = copy_udf_anchor(*copies.udf_anchor, placer);
    if (entries.volume.present && grown) plan.volume = raise_volume_size(entries, copies, placer);
    plan.files.grown_sectors = placer.grown_sectors();
    plan.files.output = placer.finish();
    return plan;
}

}  // namespace hidden

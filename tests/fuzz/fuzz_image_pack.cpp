// Fuzzes vimpack's plan: an image is laid out from the input (its hidden table, its size,
// an ISO 9660 descriptor set), some entries get new contents (chosen by the input's first
// bytes), the image is rebuilt in memory and its table read again. Every entry of the table
// that was not placed extracts exactly as before (namesakes and skipped names too), every
// placed one as its file padded to whole sectors, and no byte of the image changes outside
// what the placed files and the volume size own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.hpp"
#include "fuzz_check.hpp"
#include "hidden_table.hpp"
#include "image_plan.hpp"
#include "pack_edits.hpp"
#include "recording.hpp"

namespace {

constexpr std::uint64_t sector = 2048;
constexpr std::uint64_t largest_output = 16 * 1024 * 1024;  // rebuilt in memory

// The table of an image laid out whole in memory: every read succeeds.
hidden::HiddenTable table_of(const std::string& image) {
    frame::MemoryInput input(image);
    frame::ByteReader reader(input);
    frame::Result<hidden::HiddenTable> table = hidden::read_hidden_table(reader);
    FUZZ_CHECK(table);
    return table.take();
}

// The part of an entry's first `length` extracted bytes that the image holds; the rest
// of them are zeros.
std::string_view held(const std::string& image, const hidden::HiddenEntry& entry, std::uint64_t length) {
    if (entry.data_at >= image.size()) return {};
    return std::string_view(image).substr(static_cast<std::size_t>(entry.data_at), static_cast<std::size_t>(length));
}

// Whether `a` and `b` are the same bytes once the shorter is followed by zeros.
bool same_padded(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    return a.substr(0, b.size()) == b && a.find_first_not_of('\0', b.size()) == std::string_view::npos;
}

// Whether two entries extract alike.
bool same_extraction(const std::string& a, const hidden::HiddenEntry& x, const std::string& b,
                     const hidden::HiddenEntry& y) {
    const std::uint64_t length = std::uint64_t{x.sectors} * sector;
    return x.sectors == y.sectors && same_padded(held(a, x, length), held(b, y, length));
}

}  // namespace

// The input: 8 bytes that choose the edits; a byte whose bit 0 asks for an ISO 9660
// descriptor set and bits 1 and 2 for its supplementary descriptors; 2 bytes that add
// whole sectors and 2 that add bytes to the image's size past its table; then the table's
// bytes (the rest of it zeros), and what follows them as the start of the image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 13) return 0;
    fuzz_pack::Choices choices{0};
    for (std::size_t i = 0; i < 8; ++i) choices.state = choices.state << 8 | data[i];
    const std::uint8_t iso = data[8];
    // Up to 2 MiB past the table, so that each run stays quick.
    const std::uint64_t image_size =
        hidden::table_end + ((data[9] | data[10] << 8) % 1024) * sector + (data[11] | data[12] << 8);
    const std::string rest(reinterpret_cast<const char*>(data) + 13, size - 13);
    const std::size_t table_bytes = static_cast<std::size_t>(hidden::table_end - hidden::table_at);
    std::string image(image_size, '\0');
    for (std::uint64_t at = 0; at < image_size; at += sector) {  // each sector a byte of its own
        std::fill_n(&image[at], std::min(sector, image_size - at), static_cast<char>(at / sector * 131));
    }
    image.replace(hidden::table_at, table_bytes,
                  rest.substr(0, table_bytes) + std::string(table_bytes - std::min(table_bytes, rest.size()), '\0'));
    if (rest.size() > table_bytes) {
        const std::string start = rest.substr(table_bytes, hidden::table_at);
        image.replace(0, start.size(), start);
    }
    if (iso & 1) {
        for (const fixtures::Patch& patch :
             fixtures::iso_descriptors(static_cast<std::uint32_t>(choices.next() % 2048), iso >> 1 & 3)) {
            image.replace(patch.at, patch.bytes.size(), patch.bytes);
        }
    }

    const hidden::HiddenTable table = table_of(image);
    frame::MemoryInput input(image);
    frame::ByteReader reader(input);
    frame::Result<hidden::IsoVolume> volume = hidden::read_iso_volume(reader);
    FUZZ_CHECK(volume);  // bytes in memory: no read fails
    const hidden::ImageEntries entries = hidden::image_entries(table, volume.take());
    frame::Result<hidden::VolumeCopies> read_copies = hidden::read_volume_copies(reader, entries);
    FUZZ_CHECK(read_copies);
    const hidden::VolumeCopies copies = read_copies.take();
    const fuzz_pack::Edits edits = fuzz_pack::choose_edits(choices, entries.entries.size());
    const std::vector<rebuild::ChangedFile>& changed = edits.changed;
    const std::vector<std::string>& contents = edits.contents;

    const hidden::ImagePlan image_plan = hidden::plan_image(entries, copies, image.size(), changed);
    const rebuild::PackPlan& plan = image_plan.files;
    FUZZ_CHECK(plan.placed.size() + plan.unplaced.size() == changed.size());
    if (plan.output.size > largest_output) return 0;
    recording::MemoryFile out;
    const rebuild::RebuildResult written = rebuild::write_rebuilt(input, plan.output, out);
    FUZZ_CHECK(written.read.error() == 0 && written.written.error() == 0);
    FUZZ_CHECK(out.bytes.size() == plan.output.size);

    // What the placed files own in the old image: their old data when they stayed in place,
    // their entries' start and size; and the volume size fields.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> owned;
    std::vector<const std::string*> placed_contents(hidden::entry_count + 1, nullptr);  // by entry number
    for (const rebuild::PlacedFile& placed : plan.placed) {
        const hidden::HiddenEntry& entry = entries.entries[placed.entry];
        if (!placed.moved) owned.push_back({entry.data_at, entry.data_at + std::uint64_t{entry.sectors} * sector});
        const std::uint64_t fields =
            hidden::table_at + (entry.number - 1) * hidden::entry_size + hidden::start_field_at;
        owned.push_back({fields, fields + 8});
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (changed[i].entry == placed.entry) placed_contents[entry.number] = &contents[i];
        }
    }
    for (const hidden::VolumeSizeField& field : entries.volume.sizes) owned.push_back({field.at, field.at + 8});
    if (copies.last_session) {
        for (const hidden::VolumeSizeField& field : copies.last_session->volume.sizes) {
            owned.push_back({field.at, field.at + 8});
        }
    }
    std::sort(owned.begin(), owned.end());
    std::uint64_t unowned = 0;
    owned.push_back({image.size(), image.size()});
    for (const auto& [begin, end] : owned) {
        const std::uint64_t stop = std::min<std::uint64_t>(begin, image.size());  // owned ranges may pass the end
        if (stop > unowned) {
            const auto at = static_cast<std::size_t>(unowned), length = static_cast<std::size_t>(stop - unowned);
            FUZZ_CHECK(out.bytes.compare(at, length, image, at, length) == 0);
        }
        unowned = std::max(unowned, end);
    }

    const hidden::HiddenTable after = table_of(out.bytes);
    for (std::size_t i = 0; i < hidden::entry_count; ++i) {
        const hidden::HiddenEntry& old_entry = table[i];
        const hidden::HiddenEntry& new_entry = after[i];
        FUZZ_CHECK(new_entry.name == old_entry.name);
        if (const std::string* file = placed_contents[old_entry.number]) {
            FUZZ_CHECK(new_entry.sectors == (file->size() + sector - 1) / sector);
            const std::string_view extraction = held(out.bytes, new_entry, std::uint64_t{new_entry.sectors} * sector);
            FUZZ_CHECK(extraction.size() >= file->size() && same_padded(extraction, *file));
        } else {
            FUZZ_CHECK(same_extraction(image, old_entry, out.bytes, new_entry));
        }
    }
    return 0;
}

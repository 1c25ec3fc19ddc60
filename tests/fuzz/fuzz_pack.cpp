// Fuzzes korpack's plan: some entries of a fuzzed archive get new contents (chosen by the
// input's last bytes), the archive is rebuilt in memory and walked again. Every entry that
// was not placed extracts exactly as before, every placed one as its file padded to whole
// sectors, and no byte of the archive changes outside what the placed files own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_walk.hpp"
#include "fuzz_check.hpp"
#include "pack_edits.hpp"
#include "pack_plan.hpp"
#include "recording.hpp"

namespace {

constexpr std::uint64_t sector = 2048;
constexpr std::uint64_t largest_output = 16 * 1024 * 1024;  // rebuilt in memory

frame::Result<archive::ArchiveEntries> entries_of(const std::string& bytes) {
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    return archive::read_entries(reader);
}

// The byte `at` of an entry's extraction: its data in `bytes`, zeros past their end.
char extracted(const std::string& bytes, const archive::PackEntry& entry, std::uint64_t at) {
    return entry.data_at + at < bytes.size() ? bytes[entry.data_at + at] : '\0';
}

// Whether two entries extract alike, looking only where either holds bytes of its file.
bool same_extraction(const std::string& a, const archive::PackEntry& x, const std::string& b,
                     const archive::PackEntry& y) {
    if (x.sectors != y.sectors) return false;
    const std::uint64_t length = std::uint64_t{x.sectors} * sector;
    const std::uint64_t held_a = a.size() > x.data_at ? a.size() - x.data_at : 0;
    const std::uint64_t held_b = b.size() > y.data_at ? b.size() - y.data_at : 0;
    const std::uint64_t compared = std::min(length, std::max(held_a, held_b));
    for (std::uint64_t i = 0; i < compared; ++i) {
        if (extracted(a, x, i) != extracted(b, y, i)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const std::string archive(reinterpret_cast<const char*>(data), size - 8);
    fuzz_pack::Choices choices{0};
    for (std::size_t i = size - 8; i < size; ++i) choices.state = choices.state << 8 | data[i];

    const frame::Result<archive::ArchiveEntries> read = entries_of(archive);
    FUZZ_CHECK(read);  // in memory, every read succeeds
    const archive::ArchiveEntries& entries = *read;
    if (entries.too_many) return 0;
    const fuzz_pack::Edits edits = fuzz_pack::choose_edits(choices, entries.entries.size());
    const std::vector<rebuild::ChangedFile>& changed = edits.changed;
    const std::vector<std::string>& contents = edits.contents;

    const archive::PackPlan plan = archive::plan_pack(entries, archive.size(), changed);
    FUZZ_CHECK(plan.placed.size() + plan.unplaced.size() == changed.size());
    if (plan.output.size > largest_output) return 0;
    frame::MemoryInput input(archive);
    recording::MemoryFile out;
    const rebuild::RebuildResult written = rebuild::write_rebuilt(input, plan.output, out);
    FUZZ_CHECK(written.read.error() == 0 && written.written.error() == 0);
    FUZZ_CHECK(out.bytes.size() == plan.output.size);

    // What each placed file owns in the old archive: its old data when it stayed in place,
    // and its entry's size and start fields.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> owned;
    std::vector<const std::string*> placed_contents(entries.entries.size(), nullptr);
    for (const archive::PlacedFile& placed : plan.placed) {
        const archive::PackEntry& entry = entries.entries[placed.entry];
        if (!placed.moved) owned.push_back({entry.data_at, entry.data_at + std::uint64_t{entry.sectors} * sector});
        owned.push_back({entry.entry_at + archive::size_field_at, entry.entry_at + archive::start_field_at + 4});
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (changed[i].entry == placed.entry) placed_contents[placed.entry] = &contents[i];
        }
    }
    for (std::uint64_t i = 0; i < archive.size(); ++i) {
        const bool own = std::any_of(owned.begin(), owned.end(),
                                     [&](const auto& range) { return i >= range.first && i < range.second; });
        FUZZ_CHECK(own || out.bytes[i] == archive[i]);
    }

    const frame::Result<archive::ArchiveEntries> read_after = entries_of(out.bytes);
    FUZZ_CHECK(read_after);
    const archive::ArchiveEntries& after = *read_after;
    FUZZ_CHECK(after.entries.size() == entries.entries.size());
    for (std::size_t i = 0; i < entries.entries.size(); ++i) {
        const archive::PackEntry& old_entry = entries.entries[i];
        const archive::PackEntry& new_entry = after.entries[i];
        FUZZ_CHECK(new_entry.path() == old_entry.path());
        if (const std::string* file = placed_contents[i]) {
            FUZZ_CHECK(new_entry.sectors == (file->size() + sector - 1) / sector);
            for (std::uint64_t at = 0; at < std::uint64_t{new_entry.sectors} * sector; ++at) {
                FUZZ_CHECK(extracted(out.bytes, new_entry, at) == (at < file->size() ? (*file)[at] : '\0'));
            }
        } else {
            FUZZ_CHECK(same_extraction(archive, old_entry, out.bytes, new_entry));
        }
    }
    return 0;
}

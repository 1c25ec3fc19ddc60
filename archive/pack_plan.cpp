// The packing plan.
#include "pack_plan.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archive_walk.hpp"
#include "copy_buffer.hpp"
#include "file_name.hpp"
#include "little_endian.hpp"
#include "sectors.hpp"

namespace archive {
namespace {

constexpr std::uint64_t record_size = 32;
constexpr std::uint64_t entry_size = 48;
constexpr std::uint64_t size_field_at = 36;  // then the start field

class EntryCollector final : public ArchiveVisitor {
public:
    explicit EntryCollector(ArchiveEntries& entries) : entries_(entries) {}

    bool table(const TableRecord& table) override {
        const std::uint64_t record = (table.number - 1) * record_size;
        entries_.occupied.add({record, record + record_size});
        tables_ = table.number;
        note(table.fault);
        entries_.folders.insert(table_folder_name(table.id));
        return true;
    }

    bool file(const TableRecord& table, const FileEntry& entry) override {
        const std::uint64_t entry_at = table.entries_at + (entry.number - 1) * entry_size;
        entries_.occupied.add({entry_at, entry_at + entry_size});
        if (entry.number == entry.count) {  // the terminating entry's first byte
            entries_.occupied.add({entry_at + entry_size, entry_at + entry_size + 1});
        }
        note(entry.fault);
        if (entry.fault) return true;
        const std::uint64_t data_end = entry.data_at + std::uint64_t{entry.sectors} * frame::sector_size;
        entries_.occupied.add({entry.data_at, data_end});
        entries_.data_end = std::max(entries_.data_end, data_end);
        if (frame::unsafe_file_name(entry.name)) return true;
        PackEntry packed{table_folder_name(table.id), entry.name, entry.number, entry_at,
                         table.entries_at / frame::sector_size, entry.data_at, entry.sectors};
        const auto [found, added] = entries_.by_path.emplace(packed.path(), entries_.entries.size());
        if (added) {
            entries_.entries.push_back(std::move(packed));
            return true;
        }
        // The later namesake takes the file; the earlier one keeps its data.
        PackEntry& earlier = entries_.entries[found->second];
        if (entries_.namesakes++ == 0) {
            entries_.first_namesake = earlier.folder + ", entry " + std::to_string(earlier.number);
        }
        earlier = std::move(packed);
        return true;
    }

    void unclosed(const TableRecord*, int fault) override { note(fault); }

    std::uint64_t tables() const { return tables_; }

private:
    // What was cut off is kept as it is; a read that failed leaves the plan unsure.
    void note(int fault) {
        if (fault != 0 && fault != frame::error_cut_off && entries_.read_error == 0) entries_.read_error = fault;
    }

    ArchiveEntries& entries_;
    std::uint64_t tables_ = 0;
};

std::uint64_t sectors_for(std::uint64_t bytes) { return (bytes + frame::sector_size - 1) / frame::sector_size; }

}  // namespace

ArchiveEntries read_entries(frame::ByteReader& reader) {
    ArchiveEntries entries;
    EntryCollector collector(entries);
    walk_archive(reader, collector);
    const std::uint64_t terminator = collector.tables() * record_size;
    entries.occupied.add({terminator, terminator + 4});
    entries.occupied.seal();
    return entries;
}

bool differs_from_extraction(const frame::Input& archive, const PackEntry& entry, const frame::Input& file,
                             int& read_error) {
    const std::uint64_t length = std::uint64_t{entry.sectors} * frame::sector_size;
    if (file.size() != length) return true;
    constexpr std::size_t chunk = frame::CopyBuffer::size;
    // Buffers of their own: files are compared on several threads at once.
    const frame::CopyBuffer extracted, held;
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, length - done));
        const std::uint64_t at = entry.data_at + done;
        const std::uint64_t present = at < archive.size() ? std::min<std::uint64_t>(now, archive.size() - at) : 0;
        std::memset(extracted.get() + present, 0, now - present);
        if ((read_error = present ? archive.read_at(at, extracted.get(), static_cast<std::size_t>(present)) : 0) != 0 ||
            (read_error = file.read_at(done, held.get(), now)) != 0) {
            return true;
        }
        if (std::memcmp(extracted.get(), held.get(), now) != 0) return true;
        done += now;
    }
    return false;
}

PackPlan plan_pack(const ArchiveEntries& entries, std::uint64_t input_size,
                   const std::vector<ChangedFile>& changed) {
    PackPlan plan;
    std::vector<frame::Piece>& pieces = plan.output.pieces;
    std::uint64_t output_end = input_size;
    const std::uint64_t first_free = sectors_for(std::max(input_size, entries.data_end));
    std::uint64_t next_sector = first_free;
    // Zeros matter only inside the input: past its end, what is not written reads as zeros.
    const auto zeros = [&](std::uint64_t begin, std::uint64_t end) {
        end = std::min(end, input_size);
        if (begin < end) pieces.push_back({begin, end - begin, nullptr, {}});
    };
    const auto data = [&](std::uint64_t at, const frame::Input& file, std::uint64_t sectors) {
        if (file.size() > 0) pieces.push_back({at, file.size(), &file, {}});
        if (at + file.size() > input_size) output_end = std::max(output_end, at + sectors * frame::sector_size);
    };
    for (const ChangedFile& file : changed) {
        const PackEntry& entry = entries.entries[file.entry];
        const std::uint64_t sectors = sectors_for(file.data->size());
        const std::uint64_t old_end = entry.data_at + std::uint64_t{entry.sectors} * frame::sector_size;
        const std::size_t own_data = entry.sectors > 0 ? 1 : 0;
        const bool fits = sectors <= entry.sectors &&
                          entries.occupied.count_overlapping({entry.data_at, old_end}) == own_data;
        if (fits) {
            data(entry.data_at, *file.data, sectors);
            zeros(entry.data_at + file.data->size(), old_end);
            const auto size = static_cast<std::uint32_t>(sectors);  // no more than its old size
            pieces.push_back({entry.entry_at + size_field_at, 4, nullptr, frame::u32le_bytes(size)});
            plan.placed.push_back({file.entry, false, (entry.data_at / frame::sector_size) - entry.base_sector,
                                   static_cast<std::uint32_t>(sectors)});
            continue;
        }
        const std::uint64_t start = next_sector - entry.base_sector;
        const bool fields_alone =
            entries.occupied.count_overlapping({entry.entry_at + size_field_at, entry.entry_at + size_field_at + 8}) == 1;
        const char* why = !fields_alone            ? "its entry's size and start are shared with other bytes"
                          : sectors > 0xFFFFFFFFu   ? "it is too large for a 32-bit size in sectors"
                          : start > 0xFFFFFFFFu     ? "the end of the archive lies too far for a 32-bit start"
                                                    : nullptr;
        if (why) {
            plan.unplaced.push_back({file.entry, why});
            continue;
        }
        data(next_sector * frame::sector_size, *file.data, sectors);
        pieces.push_back({entry.entry_at + size_field_at, 8, nullptr,
                          frame::u32le_bytes(static_cast<std::uint32_t>(sectors)) +
                              frame::u32le_bytes(static_cast<std::uint32_t>(start))});
        plan.placed.push_back({file.entry, true, start, static_cast<std::uint32_t>(sectors)});
        next_sector += sectors;
    }
    std::sort(pieces.begin(), pieces.end(), [](const frame::Piece& a, const frame::Piece& b) { return a.at < b.at; });
    plan.output.size = output_end;
    plan.grown_sectors = sectors_for(output_end) - sectors_for(input_size);
    return plan;
}

}  // namespace archive

// The packing plan.
#include "pack_plan.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "archive_walk.hpp"
#include "file_name.hpp"
#include "little_endian.hpp"
#include "namesakes.hpp"
#include "placement.hpp"
#include "sectors.hpp"

namespace archive {
namespace {

class EntryCollector final : public ArchiveVisitor {
public:
    EntryCollector(ArchiveEntries& entries, std::uint64_t most_entries)
        : entries_(entries), most_entries_(most_entries) {}

    bool table(const TableRecord& table) override {
        const std::uint64_t record = (table.number - 1) * record_size;
        entries_.occupied.add({record, record + record_size});
        tables_ = table.number;
        note(table.fault);
        // The first byte the walk reads of its file table: the first entry's, or the
        // terminating entry's when it has none.
        if (!table.fault) entries_.occupied.add({table.entries_at, table.entries_at + 1});
        entries_.folders.emplace(table_folder_name(table.id), table.id);
        return true;
    }

    bool file(const TableRecord& table, const FileEntry& entry) override {
        // Every entry met counts, kept or skipped: each adds to the ranges read.
        if (++entries_met_ > most_entries_) {
            entries_.too_many = true;
            return false;
        }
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
        const std::string folder = table_folder_name(table.id);
        const std::uint64_t number = named_++;
        namesakes_.add(folder, entry.name);
        if (frame::unsafe_file_name(entry.name)) return true;
        numbers_.push_back(number);
        entries_.entries.push_back({table.id, entry.name, entry.number, entry_at, table.entries_at / frame::sector_size,
                                    entry.data_at, entry.sectors});
        return true;
    }

    void unclosed(const TableRecord*, int fault) override { note(fault); }

    std::uint64_t tables() const { return tables_; }
    int read_error() const { return read_error_; }  // the first read that failed, or 0
    // The entries of each name as korbex takes them, and each kept entry's number there.
    const frame::Namesakes& namesakes() const { return namesakes_; }
    const std::vector<std::uint64_t>& numbers() const { return numbers_; }

private:
    // What was cut off is kept as it is; a read that failed leaves the plan unsure.
    void note(int fault) {
        if (fault == frame::error_cut_off) entries_.cut_off = true;
        if (fault != 0 && fault != frame::error_cut_off && read_error_ == 0) read_error_ = fault;
    }

    ArchiveEntries& entries_;
    const std::uint64_t most_entries_;
    std::uint64_t entries_met_ = 0;
    std::uint64_t tables_ = 0;
    int read_error_ = 0;
    frame::Namesakes namesakes_;
    std::uint64_t named_ = 0;
    std::vector<std::uint64_t> numbers_;
};

// Entry indices sorted on table id and name as this system's folders tell names apart
// (file_name_key).
std::vector<std::uint32_t> sorted_by_name(const std::vector<PackEntry>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const PackEntry& entry : entries) keys.push_back(frame::file_name_key(entry.name));
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].table_id != entries[b].table_id ? entries[a].table_id < entries[b].table_id
                                                          : keys[a] < keys[b];
    });
    return order;
}

// Of the entries of one folder and name (namesakes.hpp) the last in walk order takes the
// file, in the place of the first; the others keep their data and are dropped from the
// table. `numbers`: each entry's number in `namesakes`.
void keep_last_namesakes(ArchiveEntries& entries, const frame::Namesakes& namesakes,
                         const std::vector<std::uint64_t>& numbers) {
    std::vector<PackEntry> kept;
    std::unordered_map<std::uint64_t, std::size_t> place_of_first;  // by the first's number
    for (std::size_t i = 0; i < entries.entries.size(); ++i) {
        PackEntry& entry = entries.entries[i];
        const frame::Namesakes::Span span = namesakes.of(numbers[i], entry.folder(), entry.name);
        if (span.first == numbers[i]) {
            if (span.last != numbers[i]) place_of_first.emplace(span.first, kept.size());
            kept.push_back(std::move(entry));
            continue;
        }
        const std::size_t place = place_of_first.at(span.first);
        // The earliest entry that is not the first of its name is the second of its name.
        if (entries.namesakes++ == 0) {
            entries.first_namesake = kept[place].folder() + ", entry " + std::to_string(kept[place].number);
        }
        if (span.last == numbers[i]) kept[place] = std::move(entry);
    }
    entries.entries = std::move(kept);
}

}  // namespace

frame::Result<ArchiveEntries> read_entries(frame::ByteReader& reader) {
    ArchiveEntries entries;
    EntryCollector collector(entries, most_entries(reader.size()));
    walk_archive(reader, collector);
    if (collector.read_error()) return frame::failure(collector.read_error());
    keep_last_namesakes(entries, collector.namesakes(), collector.numbers());
    entries.by_name = sorted_by_name(entries.entries);
    const std::uint64_t terminator = collector.tables() * record_size;
    entries.occupied.add({terminator, terminator + 4});
    entries.occupied.seal();
    return entries;
}

std::string PackEntry::folder() const { return table_folder_name(table_id); }

std::string PackEntry::path() const { return frame::joined_path(folder(), name); }

std::size_t ArchiveEntries::find(const std::string& folder, std::string_view name) const {
    const auto table = folders.find(folder);
    if (table == folders.end()) return none;
    const std::string key = frame::file_name_key(name);
    const auto found =
        std::lower_bound(by_name.begin(), by_name.end(), key, [&](std::uint32_t index, const std::string& wanted) {
            const PackEntry& entry = entries[index];
            return entry.table_id != table->second ? entry.table_id < table->second
                                                   : frame::file_name_key(entry.name) < wanted;
        });
    if (found == by_name.end() || entries[*found].table_id != table->second ||
        frame::file_name_key(entries[*found].name) != key) {
        return none;
    }
    return *found;
}

namespace {

// Whether the bytes [at, at + count) are read by nothing else than the one field there:
// a field that other bytes the walk reads share would change those too.
bool field_alone(const ArchiveEntries& entries, std::uint64_t at, std::uint64_t count) {
    return entries.occupied.count_overlapping({at, at + count}) == 1;
}

// Why `entry`, changed to `sectors` sectors, cannot go after the end of the archive, where
// its start would be `start`; null when it can.
const char* why_not_moved(const ArchiveEntries& entries, const PackEntry& entry, std::uint64_t sectors,
                          std::uint64_t start) {
    if (!field_alone(entries, entry.entry_at + size_field_at, 8)) {
        return "its entry's size and start are shared with other bytes";
    }
    if (entries.cut_off) {
        return "the archive is cut off by its end, and what is put after the end would become part of what was "
               "cut off";
    }
    return rebuild::beyond_32_bit_fields(sectors, start, "the end of the archive lies too far for a 32-bit start");
}

}  // namespace

PackPlan plan_pack(const ArchiveEntries& entries, std::uint64_t input_size, const std::vector<ChangedFile>& changed) {
    PackPlan plan;
    rebuild::FilePlacer placer(input_size, entries.data_end);
    for (const ChangedFile& file : changed) {
        const PackEntry& entry = entries.entries[file.entry];
        const std::uint64_t sectors = rebuild::sectors_for(file.data->size());
        const std::uint64_t size_at = entry.entry_at + size_field_at;
        // Past the end of an archive cut off there, new bytes would continue what was cut.
        const bool grows_cut_off = entries.cut_off && entry.data_at + file.data->size() > input_size;
        const bool size_alone = field_alone(entries, size_at, 4);
        if (!grows_cut_off &&
            rebuild::fits_in_place(entries.occupied, entry.data_at, entry.sectors, sectors, size_alone)) {
            placer.put_in_place(entry.data_at, entry.sectors, *file.data);
            const auto size = static_cast<std::uint32_t>(sectors);  // no more than its old size
            if (sectors != entry.sectors) placer.put_field(size_at, frame::u32le_bytes(size));
            plan.placed.push_back({file.entry, false, (entry.data_at / frame::sector_size) - entry.base_sector,
                                   static_cast<std::uint32_t>(sectors)});
            continue;
        }
        const std::uint64_t start = placer.next_sector() - entry.base_sector;
        if (const char* why = why_not_moved(entries, entry, sectors, start)) {
            plan.unplaced.push_back({file.entry, why});
            continue;
        }
        placer.put_at_end(*file.data);
        placer.put_field(size_at, frame::u32le_bytes(static_cast<std::uint32_t>(sectors)) +
                                      frame::u32le_bytes(static_cast<std::uint32_t>(start)));
        plan.placed.push_back({file.entry, true, start, static_cast<std::uint32_t>(sectors)});
    }
    plan.grown_sectors = placer.grown_sectors();
    plan.output = placer.finish();
    return plan;
}

}  // namespace archive

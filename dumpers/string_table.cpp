// A block's strings, dumped in table order with reads that go forward through the input,
// whatever order the strings are stored in.
#include <algorithm>
#include <cstring>
#include <vector>

#include "script_format.hpp"

namespace dumpers {
namespace {

// A string's sort key holds its position above its table index, so that sorted keys give
// the strings in position order, and those at one position in table order.
constexpr int index_bits = 15;
static_assert(std::uint32_t{INT16_MAX} < 1u << index_bits, "a table index fits below the position");

std::uint64_t sort_key(std::uint32_t position, std::size_t index) {
    return std::uint64_t{position} << index_bits | index;
}
std::uint32_t position_of(std::uint64_t key) { return static_cast<std::uint32_t>(key >> index_bits); }
std::size_t index_of(std::uint64_t key) { return static_cast<std::size_t>(key & ((1u << index_bits) - 1)); }

void note_string_fault(BlockFaults& faults, std::size_t index, int fault) {
    if (fault && faults.faulty_strings++ == 0) {
        faults.string = fault;
        faults.first_string = static_cast<std::uint32_t>(index + 1);
    }
}

// The table's string positions as sort keys, in table order, up to the first entry not
// wholly in the input (a negative count gives none).
std::vector<std::uint64_t> read_table(frame::ByteReader& reader, const StringTable& table,
                                      BlockFaults& faults) {
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(std::max<int>(table.count, 0)));
    for (std::size_t i = 0; i < keys.capacity(); ++i) {
        reader.seek(table.first_entry + i * table.entry_size + table.offset_at);
        const std::uint32_t offset = reader.u32le();
        if ((faults.table = reader.fault()) != 0) break;
        keys.push_back(sort_key(table.base + offset, i));  // the position wraps as a 32-bit sum
    }
    return keys;
}

// Strings stored out of table order. A pass in position order measures them all; then,
// for each table-order run of strings that fits the arena, a pass in position order copies
// them into it and they are written from there in table order. Every pass reads forward
// through the window. A string longer than the arena is read on its own, where it falls.
class ScatteredStrings {
public:
    explicit ScatteredStrings(std::vector<std::uint64_t> keys)
        : keys_(std::move(keys)), positions_(keys_.size()), lengths_(keys_.size()),
          faults_(keys_.size()), arena_at_(keys_.size()) {
        for (std::size_t i = 0; i < keys_.size(); ++i) positions_[i] = position_of(keys_[i]);
        std::sort(keys_.begin(), keys_.end());
    }

    void dump(frame::ByteReader& reader, TextDump& dump, BlockFaults& faults) {
        measure(reader);
        for (std::size_t first = 0; first < keys_.size() && !dump.failed();) {
            if (lengths_[first] > string_arena_size) {
                note_string_fault(faults, first, dump.dump_string(reader, positions_[first]));
                ++first;
                continue;
            }
            const std::size_t end = plan_run(first);
            fill_run(reader, first, end);
            for (std::size_t i = first; i < end && !dump.failed(); ++i) {
                dump.dump_string({arena_.data() + arena_at_[i], lengths_[i]});
                note_string_fault(faults, i, faults_[i]);
            }
            first = end;
        }
    }

private:
    // Each string's length, and why it is short; one longer than the arena is measured only
    // that far.
    void measure(frame::ByteReader& reader) {
        for (const std::uint64_t key : keys_) {
            std::uint64_t length = 0;
            faults_[index_of(key)] = reader.read_string(position_of(key), [&length](std::string_view piece) {
                length += piece.size();
                return length <= string_arena_size;
            });
            lengths_[index_of(key)] = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, string_arena_size + 1));
        }
    }

    // The end of the longest run from `first` (which fits) that fits the arena; places its
    // strings in the arena.
    std::size_t plan_run(std::size_t first) {
        std::size_t end = first;
        std::size_t used = 0;
        for (; end < keys_.size() && used + lengths_[end] <= string_arena_size; ++end) {
            arena_at_[end] = static_cast<std::uint32_t>(used);
            used += lengths_[end];
        }
        if (arena_.size() < used) arena_.resize(used);
        return end;
    }

    // Copies the strings of [first, end) into their places, in position order. A string
    // that now ends sooner than measured keeps what was read and why it ended.
    void fill_run(frame::ByteReader& reader, std::size_t first, std::size_t end) {
        for (const std::uint64_t key : keys_) {
            const std::size_t i = index_of(key);
            const std::uint32_t length = lengths_[i];
            if (i < first || i >= end || length == 0) continue;
            char* const into = arena_.data() + arena_at_[i];
            std::uint32_t copied = 0;
            const int fault = reader.read_string(position_of(key), [&](std::string_view piece) {
                const std::size_t take = std::min<std::size_t>(piece.size(), length - copied);
                if (take > 0) std::memcpy(into + copied, piece.data(), take);
                copied += static_cast<std::uint32_t>(take);
                return copied < length;
            });
            if (copied < length) {
                lengths_[i] = copied;
                faults_[i] = fault;
            }
        }
    }

    std::vector<std::uint64_t> keys_;       // in position order
    std::vector<std::uint32_t> positions_;  // the rest by table index
    std::vector<std::uint32_t> lengths_;
    std::vector<int> faults_;
    std::vector<std::uint32_t> arena_at_;
    std::vector<char> arena_;
};

}  // namespace

void dump_strings(frame::ByteReader& reader, const StringTable& table, TextDump& dump,
                  BlockFaults& faults) {
    std::vector<std::uint64_t> keys = read_table(reader, table, faults);
    if (!std::is_sorted(keys.begin(), keys.end())) {
        ScatteredStrings(std::move(keys)).dump(reader, dump, faults);
        return;
    }
    // Stored in table order: each string straight from the window.
    for (std::size_t i = 0; i < keys.size() && !dump.failed(); ++i) {
        note_string_fault(faults, i, dump.dump_string(reader, position_of(keys[i])));
    }
}

}  // namespace dumpers

// A block's strings, dumped in table order with reads that go forward through the input,
// whatever order the strings are stored in.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "prefetch.hpp"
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

// How many strings ahead of the one being written out of a large buffer its successor is
// asked for (frame::prefetch): enough for the memory's latency to overlap.
constexpr std::size_t prefetch_ahead = 16;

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

// Puts the keys in position order, keeping table order at one position: a least
// significant digit radix sort of the position bits, in three passes of 11 bits.
void sort_by_position(std::vector<std::uint64_t>& keys) {
    constexpr int digit_bits = 11;
    std::vector<std::uint64_t> sorted(keys.size());
    for (int shift = index_bits; shift < index_bits + 32; shift += digit_bits) {
        std::size_t starts[(1u << digit_bits) + 1] = {};
        for (const std::uint64_t key : keys) ++starts[(key >> shift & ((1u << digit_bits) - 1)) + 1];
        for (std::size_t d = 1; d <= 1u << digit_bits; ++d) starts[d] += starts[d - 1];
        for (const std::uint64_t key : keys) sorted[starts[key >> shift & ((1u << digit_bits) - 1)]++] = key;
        keys.swap(sorted);
    }
}

// When every string lies within the arena's size of the first one, a reader whose window
// is that size brings them all in with one read, and they are dumped from it in table
// order. The string that starts last ends last: no other one can run past its 0 byte.
// Returns false, having dumped nothing, when they lie further apart or that read fails.
bool dump_through_one_window(frame::ByteReader& reader, const std::vector<std::uint64_t>& keys,
                             TextDump& dump, BlockFaults& faults) {
    std::uint64_t first = reader.size(), last = 0;
    for (const std::uint64_t key : keys) {
        if (position_of(key) >= reader.size()) continue;  // cut off with no read
        first = std::min<std::uint64_t>(first, position_of(key));
        last = std::max<std::uint64_t>(last, position_of(key));
    }
    std::uint64_t span = 1;
    if (first < reader.size()) {
        std::uint64_t length = 0;
        const int fault = reader.read_string(last, [&length](std::string_view piece) {
            length += piece.size();
            return length <= string_arena_size;
        });
        if (length > string_arena_size || (fault != 0 && fault != frame::error_cut_off)) return false;
        span = std::min(reader.size(), last + length + 1) - first;
        if (span > string_arena_size) return false;
    }
    frame::ByteReader strings(reader.input(), static_cast<std::size_t>(span));
    if (first < reader.size() && strings.load(first) != 0) return false;
    for (std::size_t i = 0; i < keys.size() && !dump.failed(); ++i) {
        if (i + prefetch_ahead < keys.size()) strings.prefetch(position_of(keys[i + prefetch_ahead]));
        note_string_fault(faults, i, dump.dump_string(strings, position_of(keys[i])));
    }
    return true;
}

// Strings stored out of table order and too far apart for one window. Each is expected to
// end just before the next position in the file, as strings stored one after another do.
// For each table-order run of strings whose expected lengths fit the arena, a pass in
// position order copies them into it, reading forward through the window, and they are
// written from there in table order. A string that does not end where expected (one that
// shares its tail with another, runs into other data, or could not be read whole), the
// last one, and one longer than the arena are read again on their own where they fall, so
// that their faults are found and reported as in table order.
class ScatteredStrings {
public:
    explicit ScatteredStrings(std::vector<std::uint64_t> keys) : keys_(std::move(keys)) {
        positions_.resize(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) positions_[i] = position_of(keys_[i]);
        sort_by_position(keys_);
        lengths_.resize(keys_.size());
        arena_at_.resize(keys_.size());
    }

    void dump(frame::ByteReader& reader, TextDump& dump, BlockFaults& faults) {
        expect_lengths(reader.size());
        for (std::size_t first = 0; first < keys_.size() && !dump.failed();) {
            const std::size_t end = plan_run(first);
            fill_run(reader, first, end);
            for (std::size_t i = first; i < end && !dump.failed(); ++i) {
                const std::size_t ahead = i + prefetch_ahead;
                if (ahead < end && lengths_[ahead] != on_its_own) {
                    frame::prefetch(arena_.get() + arena_at_[ahead], lengths_[ahead]);
                }
                if (lengths_[i] == on_its_own) {
                    note_string_fault(faults, i, dump.dump_string(reader, positions_[i]));
                } else {
                    dump.dump_string({arena_.get() + arena_at_[i], lengths_[i]});
                }
            }
            first = end;
        }
    }

private:
    static constexpr std::uint32_t on_its_own = UINT32_MAX;

    // Up to the next position stored after a string's own; the strings at the last one
    // (and those past the end of the input, which are read without a read) on their own.
    void expect_lengths(std::uint64_t input_size) {
        std::uint64_t next = input_size;
        for (std::size_t k = keys_.size(); k-- > 0;) {
            const std::uint64_t position = position_of(keys_[k]);
            const std::size_t i = index_of(keys_[k]);
            if (position >= input_size || next >= input_size || next - position - 1 > string_arena_size) {
                lengths_[i] = on_its_own;
            } else {
                lengths_[i] = static_cast<std::uint32_t>(next - position - 1);
            }
            if (k > 0 && position_of(keys_[k - 1]) < position) next = position;
        }
    }

    // The end of the longest run from `first` whose strings fit the arena (those read on
    // their own take no room); places them in it.
    std::size_t plan_run(std::size_t first) {
        std::size_t end = first;
        std::size_t used = 0;
        for (; end < keys_.size(); ++end) {
            if (lengths_[end] == on_its_own) continue;
            if (used + lengths_[end] > string_arena_size) break;
            used += lengths_[end];
        }
        if (!arena_ && used > 0) arena_.reset(new char[string_arena_size]);
        return end;
    }

    // Copies the strings of [first, end) into their places, in position order, each with
    // its length as found; one that does not end within its room is read on its own.
    void fill_run(frame::ByteReader& reader, std::size_t first, std::size_t end) {
        std::uint32_t used = 0;
        for (const std::uint64_t key : keys_) {
            const std::size_t i = index_of(key);
            if (i < first || i >= end || lengths_[i] == on_its_own) continue;
            arena_at_[i] = used;
            char* const into = arena_.get() + used;
            const std::uint32_t room = lengths_[i];
            std::uint32_t copied = 0;
            bool fits = true;
            const int fault = reader.read_string(position_of(key), [&](std::string_view piece) {
                fits = piece.size() <= room - copied;
                if (fits && !piece.empty()) std::memcpy(into + copied, piece.data(), piece.size());
                if (fits) copied += static_cast<std::uint32_t>(piece.size());
                return fits;
            });
            lengths_[i] = fits && fault == 0 ? copied : on_its_own;
            used += copied;
        }
    }

    std::vector<std::uint64_t> keys_;       // in position order
    std::vector<std::uint32_t> positions_;  // the rest by table index
    std::vector<std::uint32_t> lengths_;    // expected, then found; or on_its_own
    std::vector<std::uint32_t> arena_at_;
    std::unique_ptr<char[]> arena_;
};

}  // namespace

void dump_strings(frame::ByteReader& reader, const StringTable& table, TextDump& dump,
                  BlockFaults& faults) {
    std::vector<std::uint64_t> keys = read_table(reader, table, faults);
    if (!std::is_sorted(keys.begin(), keys.end())) {
        if (!dump_through_one_window(reader, keys, dump, faults)) {
            ScatteredStrings(std::move(keys)).dump(reader, dump, faults);
        }
        return;
    }
    // Stored in table order: each string straight from the window.
    for (std::size_t i = 0; i < keys.size() && !dump.failed(); ++i) {
        note_string_fault(faults, i, dump.dump_string(reader, position_of(keys[i])));
    }
}

}  // namespace dumpers

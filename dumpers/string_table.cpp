// A block's strings, dumped in table order with reads that go forward through the input,
// whatever order the strings are stored in.
#include "string_table.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "prefetch.hpp"
#include "string_reading.hpp"

namespace dumpers {
namespace {

constexpr int index_bits = string_index_bits;
// Above the position, once the runs are planned: the run a string is copied in (at most
// one run per string, so 15 bits).
constexpr int run_bits = index_bits + 32;

// A key with the run of its string put above its position, and that run read back.
std::uint64_t in_run(std::uint64_t key, std::size_t run) { return key | std::uint64_t{run} << run_bits; }
std::size_t run_of(std::uint64_t key) { return static_cast<std::size_t>(key >> run_bits); }

// When strings are met out of order in memory of some MiB, how many strings ahead of the
// one in hand the memory of another is asked for (dumpers::prefetch): enough for the waits
// on memory to overlap.
constexpr std::size_t prefetch_ahead = 16;

// Sorts the keys on their bits [from, to), keeping the order of keys equal there: a least
// significant digit radix sort in digits of 11 bits, through `scratch`, which holds as many.
void radix_sort(std::vector<std::uint64_t>& keys, std::uint64_t* scratch, int from, int to) {
    if (keys.size() < 2) return;  // sorted; and an empty scratch may be no memory at all
    constexpr int digit_bits = 11;
    std::uint64_t* in = keys.data();
    std::uint64_t* out = scratch;
    for (int shift = from; shift < to; shift += digit_bits) {
        const std::uint64_t mask = (std::uint64_t{1} << std::min(digit_bits, to - shift)) - 1;
        std::size_t starts[(1u << digit_bits) + 1] = {};
        for (std::size_t k = 0; k < keys.size(); ++k) ++starts[(in[k] >> shift & mask) + 1];
        for (std::size_t d = 1; d <= 1u << digit_bits; ++d) starts[d] += starts[d - 1];
        for (std::size_t k = 0; k < keys.size(); ++k) out[starts[in[k] >> shift & mask]++] = in[k];
        std::swap(in, out);
    }
    if (in != keys.data()) std::memcpy(keys.data(), in, keys.size() * sizeof in[0]);
}

// When every string lies within the arena's size of the first one, a reader whose window
// is that size brings them all in with one read, and they are dumped from it in table
// order. The string that starts last ends last: no other one can run past its 0 byte.
// Returns false, having dumped nothing, when they lie further apart or that read fails.
bool dump_through_one_window(frame::ByteReader& reader, const std::vector<std::uint64_t>& keys, std::uint64_t* arena,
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
        const int fault = read_string(reader, last, [&length](std::string_view piece) {
            length += piece.size();
            return length <= string_arena_size;
        });
        if (length > string_arena_size || (fault != 0 && fault != frame::error_cut_off)) return false;
        span = std::min(reader.size(), last + length + 1) - first;
        if (span > string_arena_size) return false;
    }
    frame::ByteReader strings(reader.input(), reinterpret_cast<unsigned char*>(arena), static_cast<std::size_t>(span));
    if (first < reader.size() && !strings.load(first)) return false;
    for (std::size_t i = 0; i < keys.size() && !dump.failed(); ++i) {
        if (i + prefetch_ahead < keys.size()) prefetch_at(strings, position_of(keys[i + prefetch_ahead]));
        faults.note_string(i, dump.dump_string(strings, position_of(keys[i])));
    }
    return true;
}

// Strings stored out of table order and too far apart for one window. Each is expected to
// end just before the next position in the file, as strings stored one after another do.
// For each table-order run of strings whose expected lengths fit the arena, a pass in
// position order copies them into it, reading forward through the window, each framed as
// the dump frames it and in its place in table order, and the run is written from there
// in a few large pieces. A string that does not end where expected (one that shares its
// tail with another, runs into other data, or could not be read whole), the last one, and
// one longer than the arena are read again on their own where they fall, so that their
// faults are found and reported as in table order.
class ScatteredStrings {
public:
    // `keys` in table order, sorted here; `slots` gets one per string. The arena, not in
    // use while the keys are sorted, is the sort's scratch.
    ScatteredStrings(std::vector<std::uint64_t>& keys, std::vector<StringSlot>& slots, std::uint64_t* arena)
        : keys_(keys), slots_(slots), sort_scratch_(arena), arena_(reinterpret_cast<char*>(arena)) {
        slots_.resize(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) slots_[i].position = position_of(keys_[i]);
        sort_by_position(keys_, sort_scratch_);
    }

    void dump(frame::ByteReader& reader, TextDump& dump, BlockFaults& faults) {
        expect_lengths(reader.size());
        group_by_run();
        std::size_t next_key = 0;
        for (std::size_t first = 0; first < keys_.size() && !dump.failed();) {
            std::size_t used = 0;
            const std::size_t end = plan_run(first, &used);
            next_key = fill_run(reader, next_key);
            write_run(reader, first, end, used, dump, faults);
            first = end;
        }
    }

private:
    static constexpr std::uint32_t on_its_own = UINT32_MAX;
    static constexpr std::size_t framing = TextDump::string_start.size() + TextDump::string_end.size();

    // Up to the next position stored after a string's own; the strings at the last one
    // (and those past the end of the input, which are read without a read) on their own.
    void expect_lengths(std::uint64_t input_size) {
        std::uint64_t next = input_size;
        for (std::size_t k = keys_.size(); k-- > 0;) {
            const std::uint32_t position = position_of(keys_[k]);
            const bool known =
                position < input_size && next < input_size && next - position - 1 + framing <= string_arena_size;
            slots_[index_of(keys_[k])].length = known ? static_cast<std::uint32_t>(next - position - 1) : on_its_own;
            if (k > 0 && position_of(keys_[k - 1]) < position) next = position;
        }
    }

    // The end of the longest run from `first` whose framed strings fit the arena (those
    // read on their own take no room). With `used`, also gives each string of the run its
    // place in the arena, and the room the run takes.
    std::size_t plan_run(std::size_t first, std::size_t* used) {
        std::size_t end = first;
        std::size_t room = 0;
        for (; end < keys_.size(); ++end) {
            if (used) slots_[end].place = static_cast<std::uint32_t>(room);
            if (slots_[end].length == on_its_own) continue;
            if (room + slots_[end].length + framing > string_arena_size) break;
            room += slots_[end].length + framing;
        }
        if (used) *used = room;
        return end;
    }

    // Puts above each key's position the run its string is copied in, then groups the keys
    // by run, each run's in position order, so that a run's pass visits its strings only.
    void group_by_run() {
        std::vector<std::size_t> run_starts;
        for (std::size_t first = 0; first < keys_.size(); first = plan_run(first, nullptr)) {
            run_starts.push_back(first);
        }
        if (run_starts.size() < 2) return;
        for (std::uint64_t& key : keys_) {
            const auto run =
                std::upper_bound(run_starts.begin(), run_starts.end(), index_of(key)) - run_starts.begin() - 1;
            key = in_run(key, static_cast<std::size_t>(run));
        }
        int bits = 0;
        while ((run_starts.size() - 1) >> bits != 0) ++bits;
        radix_sort(keys_, sort_scratch_, run_bits, run_bits + bits);
    }

    // Copies each string of the run whose keys start at `next_key` into its place, framed,
    // in position order, and notes its length as found; one that does not end within its
    // expected length is read on its own. Returns where the next run's keys start.
    std::size_t fill_run(frame::ByteReader& reader, std::size_t next_key) {
        if (next_key == keys_.size()) return next_key;
        const std::size_t run = run_of(keys_[next_key]);
        for (; next_key < keys_.size() && run_of(keys_[next_key]) == run; ++next_key) {
            // The slots, and the places in the arena, of strings some keys ahead are asked for
            // now: both are met out of order.
            if (next_key + 2 * prefetch_ahead < keys_.size()) {
                prefetch(&slots_[index_of(keys_[next_key + 2 * prefetch_ahead])], sizeof(StringSlot));
            }
            if (next_key + prefetch_ahead < keys_.size()) {
                const StringSlot& ahead = slots_[index_of(keys_[next_key + prefetch_ahead])];
                if (ahead.length != on_its_own) prefetch(arena_ + ahead.place, ahead.length + framing);
            }
            const std::uint64_t key = keys_[next_key];
            StringSlot& slot = slots_[index_of(key)];
            if (slot.length == on_its_own) continue;
            char* into = arena_ + slot.place;
            std::memcpy(into, TextDump::string_start.data(), TextDump::string_start.size());
            into += TextDump::string_start.size();
            const std::uint32_t room = slot.length;
            std::uint32_t copied = 0;
            bool fits = true;
            const int fault = read_string(reader, position_of(key), [&](std::string_view piece) {
                fits = piece.size() <= room - copied;
                if (fits && !piece.empty()) std::memcpy(into + copied, piece.data(), piece.size());
                if (fits) copied += static_cast<std::uint32_t>(piece.size());
                return fits;
            });
            if (fits && fault == 0) {
                std::memcpy(into + copied, TextDump::string_end.data(), TextDump::string_end.size());
            }
            slot.length = fits && fault == 0 ? copied : on_its_own;
        }
        return next_key;
    }

    // Writes the run [first, end), `used` bytes of the arena, in table order: as one piece
    // from one string read on its own, or one shorter than expected, to the next.
    void write_run(frame::ByteReader& reader, std::size_t first, std::size_t end, std::size_t used, TextDump& dump,
                   BlockFaults& faults) {
        if (!dump.verbatim()) return write_run_as_text(reader, first, end, dump, faults);
        std::size_t from = slots_[first].place;
        for (std::size_t i = first; i < end && !dump.failed(); ++i) {
            const StringSlot& slot = slots_[i];
            const std::size_t place_end = i + 1 < end ? slots_[i + 1].place : used;
            if (slot.length != on_its_own) {
                dump.framed_string({arena_ + slot.place + TextDump::string_start.size(), slot.length});
            }
            if (slot.length == on_its_own) {
                dump.dump_strings({arena_ + from, slot.place - from});
                faults.note_string(i, dump.dump_string(reader, slot.position));
                from = place_end;
            } else if (slot.place + framing + slot.length != place_end) {
                dump.dump_strings({arena_ + from, slot.place + framing + slot.length - from});
                from = place_end;
            }
        }
        if (!dump.failed()) dump.dump_strings({arena_ + from, used - from});
    }

    // The same, each string written on its own through the dump's character table.
    void write_run_as_text(frame::ByteReader& reader, std::size_t first, std::size_t end, TextDump& dump,
                           BlockFaults& faults) {
        for (std::size_t i = first; i < end && !dump.failed(); ++i) {
            const StringSlot& slot = slots_[i];
            if (slot.length == on_its_own) {
                faults.note_string(i, dump.dump_string(reader, slot.position));
            } else {
                dump.dump_string_bytes({arena_ + slot.place + TextDump::string_start.size(), slot.length});
            }
        }
    }

    std::vector<std::uint64_t>& keys_;  // in position order
    std::vector<StringSlot>& slots_;    // by table index
    std::uint64_t* sort_scratch_;
    char* arena_;
};

}  // namespace

std::optional<std::uint32_t> offset_to(std::uint32_t base, std::uint64_t position) {
    if (position > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(position) - base;  // wraps, as the sum does
}

void sort_by_position(std::vector<std::uint64_t>& keys, std::uint64_t* scratch) {
    radix_sort(keys, scratch, index_bits, run_bits);
}

void sort_by_position(std::vector<std::uint64_t>& keys) {
    std::vector<std::uint64_t> scratch(keys.size());
    sort_by_position(keys, scratch.data());
}

std::uint64_t* StringTableDump::arena() {
    // Not filled in: only the bytes a block's strings need are touched. Words, so that it
    // can hold sort keys too.
    if (!arena_) arena_.reset(new std::uint64_t[string_arena_size / sizeof(std::uint64_t)]);
    return arena_.get();
}

void StringTableDump::dump(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults) {
    keys_.clear();
    read_string_positions(reader, table, faults, [this](std::size_t index, std::uint32_t position) {
        keys_.push_back(string_key(position, index));
    });
    if (!std::is_sorted(keys_.begin(), keys_.end())) {
        if (!dump_through_one_window(reader, keys_, arena(), dump_, faults)) {
            ScatteredStrings(keys_, slots_, arena()).dump(reader, dump_, faults);
        }
        return;
    }
    // Stored in table order: each string straight from the window.
    for (std::size_t i = 0; i < keys_.size() && !dump_.failed(); ++i) {
        faults.note_string(i, dump_.dump_string(reader, position_of(keys_[i])));
    }
}

}  // namespace dumpers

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

// When strings are met out of order in memory of some MiB, how many strings ahead of the
// one in hand the memory of another is asked for (dumpers::prefetch): enough for the waits
// on memory to overlap.
constexpr std::size_t prefetch_ahead = 16;

// The number of bits `value` takes.
int bit_width(std::uint32_t value) {
    int bits = 0;
    while (bits < 32 && value >> bits != 0) ++bits;
    return bits;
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
        std::size_t first = 0, first_key = 0;
        for (std::size_t run = 0; first < keys_.size() && !dump.failed(); ++run) {
            std::size_t used = 0;
            const std::size_t end = plan_run(first, &used);
            fill_run(reader, first_key, run_key_ends_[run], dump);
            write_run(reader, first, end, used, dump, faults);
            first = end;
            first_key = run_key_ends_[run];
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

    // Groups the keys by the run their string is copied in, each run's in position order,
    // so that a run's pass visits its strings only; run_key_ends_ gets where each run's keys
    // end. One pass of a counting sort: a run is looked up by table index, as runs are
    // ranges of the table (a search among the runs' starts mispredicts a branch a key).
    void group_by_run() {
        std::vector<std::uint16_t> run_of_string(keys_.size());
        static_assert(std::uint32_t{INT16_MAX} <= UINT16_MAX, "a run per string at most");
        run_key_ends_.clear();
        for (std::size_t first = 0; first < keys_.size();) {
            const std::size_t end = plan_run(first, nullptr);
            std::fill(run_of_string.begin() + static_cast<std::ptrdiff_t>(first),
                      run_of_string.begin() + static_cast<std::ptrdiff_t>(end),
                      static_cast<std::uint16_t>(run_key_ends_.size()));
            run_key_ends_.push_back(end - first);
            first = end;
        }
        if (run_key_ends_.size() < 2) {
            run_key_ends_.assign(1, keys_.size());
            return;
        }
        std::vector<std::size_t> next(run_key_ends_.size());
        for (std::size_t run = 0, at = 0; run < run_key_ends_.size(); ++run) {
            next[run] = at;
            at += run_key_ends_[run];
            run_key_ends_[run] = at;
        }
        for (const std::uint64_t key : keys_) sort_scratch_[next[run_of_string[index_of(key)]]++] = key;
        std::memcpy(keys_.data(), sort_scratch_, keys_.size() * sizeof keys_[0]);
    }

    // Copies each string of the run whose keys are [first_key, end_key) into its place,
    // framed, in position order, and notes its length as found; one that does not end
    // within its expected length is read on its own. A string copied whole is handed to the
    // dump's count of strings that are not UTF-8 here, while its bytes are in the nearest
    // cache, not when the run is written.
    void fill_run(frame::ByteReader& reader, std::size_t first_key, std::size_t end_key, TextDump& dump) {
        for (std::size_t next_key = first_key; next_key < end_key; ++next_key) {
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
                if (dump.verbatim()) dump.framed_string({into, copied});
            }
            slot.length = fits && fault == 0 ? copied : on_its_own;
        }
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
    std::vector<std::size_t> run_key_ends_;
};

}  // namespace

std::optional<std::uint32_t> offset_to(std::uint32_t base, std::uint64_t position) {
    if (position > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(position) - base;  // wraps, as the sum does
}

// A least significant digit radix sort, keeping the order of keys at one position, on the
// positions' distance from the lowest one, in as few digits of at most 12 bits as that
// distance needs: a block's strings lie within some MiB of each other, two digits where the
// whole 32 bits of a position take three.
void sort_by_position(std::vector<std::uint64_t>& keys, std::uint64_t* scratch) {
    if (keys.size() < 2) return;  // sorted; and an empty scratch may be no memory at all
    std::uint32_t lowest = UINT32_MAX, highest = 0;
    for (const std::uint64_t key : keys) {
        lowest = std::min(lowest, position_of(key));
        highest = std::max(highest, position_of(key));
    }
    constexpr int most_digit_bits = 12;
    const int bits = bit_width(highest - lowest);
    const int digits = (bits + most_digit_bits - 1) / most_digit_bits;
    if (digits == 0) return;  // all at one position: in the order given
    const int digit_bits = (bits + digits - 1) / digits;
    const std::uint32_t buckets = 1u << digit_bits;
    const auto digit = [lowest, buckets](std::uint64_t key, int shift) {
        return (position_of(key) - lowest) >> shift & (buckets - 1);
    };
    std::uint64_t* in = keys.data();
    std::uint64_t* out = scratch;
    for (int shift = 0; shift < bits; shift += digit_bits) {
        std::size_t starts[(1u << most_digit_bits) + 1];
        std::fill(starts, starts + buckets + 1, std::size_t{0});
        for (std::size_t k = 0; k < keys.size(); ++k) ++starts[digit(in[k], shift) + 1];
        for (std::uint32_t d = 1; d <= buckets; ++d) starts[d] += starts[d - 1];
        for (std::size_t k = 0; k < keys.size(); ++k) out[starts[digit(in[k], shift)]++] = in[k];
        std::swap(in, out);
    }
    if (in != keys.data()) std::memcpy(keys.data(), in, keys.size() * sizeof in[0]);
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

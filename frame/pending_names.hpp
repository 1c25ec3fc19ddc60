// The temporary names of the staged files a run holds, kept where a signal handler may
// read them: the handler removes the file of each that is still pending, and may neither
// allocate nor lock, so each name has fixed room and a lock-free state of its own. A run
// holds a few staged files at once at the most; a name that finds no room, or is longer
// than the room, is not kept, and its file stays behind as after SIGKILL.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace frame {

template <typename Char, std::size_t longest>
class PendingNames {
public:
    static constexpr int none = -1;

    // Keeps `name` (a path the system takes as it is), and returns where; none when it is
    // not kept.
    int add(std::basic_string_view<Char> name) {
        if (name.size() >= longest) return none;
        for (int slot = 0; slot < slots; ++slot) {
            int free = state_free;
            if (!entries_[slot].state.compare_exchange_strong(free, state_writing)) continue;
            name.copy(entries_[slot].name, name.size());
            entries_[slot].name[name.size()] = Char{};
            entries_[slot].state.store(state_pending);
            return slot;
        }
        return none;
    }

    // The name kept at `slot` is no longer pending: its file was renamed or removed.
    void remove(int slot) {
        if (slot != none) entries_[slot].state.store(state_free);
    }

    // Calls `remove_file` with each name still pending (from a signal handler).
    template <typename RemoveFile>
    void remove_pending(RemoveFile remove_file) {
        for (Entry& entry : entries_) {
            if (entry.state.load() == state_pending) remove_file(entry.name);
        }
    }

private:
    static constexpr int slots = 4;
    static constexpr int state_free = 0, state_writing = 1, state_pending = 2;
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the states");

    struct Entry {
        std::atomic<int> state{state_free};
        Char name[longest];
    };
    Entry entries_[slots];
};

}  // namespace frame

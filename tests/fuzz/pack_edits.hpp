// What the packers' fuzzers share: the edits they make to the entries of a fuzzed input,
// chosen by a small generator so that one input always gives the same ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input.hpp"
#include "placement.hpp"

namespace fuzz_pack {

struct Choices {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// New contents, of 0 to 3 sectors of bytes, for a third or so of `entry_count` entries and
// at most 8: each with its file and the changed file the plan is given.
struct Edits {
    std::vector<std::string> contents;
    std::vector<frame::MemoryInput> files;      // over `contents`
    std::vector<rebuild::ChangedFile> changed;  // over `files`, by entry
};

inline Edits choose_edits(Choices& choices, std::size_t entry_count) {
    constexpr std::uint64_t sector = 2048;
    Edits edits;
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < entry_count && entries.size() < 8; ++i) {
        if (choices.next() % 3 != 0) continue;
        std::string bytes(choices.next() % (3 * sector + 1), '\0');
        for (char& byte : bytes) byte = static_cast<char>(choices.next());
        edits.contents.push_back(bytes);
        entries.push_back(i);
    }
    edits.files.reserve(edits.contents.size());  // never moved once the plan points at them
    for (const std::string& bytes : edits.contents) edits.files.emplace_back(bytes);
    for (std::size_t i = 0; i < edits.files.size(); ++i) edits.changed.push_back({entries[i], &edits.files[i]});
    return edits;
}

}  // namespace fuzz_pack

// The namesake rule of the extractors and the packers: entries of one output folder whose
// names name one file on this system (file_name_key: without case on Windows, by bytes on
// POSIX) would all write that file. The last of them in walk order takes it; the earlier
// ones are not written, and a packer leaves them their data. A name that may not be
// written (unsafe_file_name) is nobody's namesake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace frame {

class Namesakes {
public:
    // The entries of one name: the first and the last in walk order.
    struct Span {
        std::uint64_t first;
        std::uint64_t last;
    };

    // The next entry in walk order, numbered from 0 as added; `folder` is the output
    // folder it goes to. Returns the entries of its name so far, itself the last.
    Span add(std::string_view folder, std::string_view name);
    // The first and last entry of the folder and name of entry `number`: both `number` when
    // no other entry shares them, its name may not be written, or it was never added (an
    // input changed since it was named).
    Span of(std::uint64_t number, std::string_view folder, std::string_view name) const;
    // Whether a later entry of its name takes entry `number`'s file.
    bool replaced(std::uint64_t number, std::string_view folder, std::string_view name) const {
        return of(number, folder, name).last != number;
    }

private:
    static std::string key(std::string_view folder, std::string_view name);

    std::uint64_t added_ = 0;
    std::unordered_map<std::string, Span> spans_;  // by folder and name key
    // By number: whether the entry shares its name, so that the others need no look-up.
    std::vector<bool> shared_;
};

}  // namespace frame

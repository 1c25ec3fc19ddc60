// The listing of an extractor (--list): the entries of its input in walk order, one line
// each, with what extraction does with each, written to standard output and nothing else.
//
// A line is tab-separated columns: the format's own columns that place the entry, then
// name, start (the absolute sector of its data), sectors, bytes (sectors × 2048: what
// extraction writes) and action, one of
//   extract
//   extract: cut off, <n> bytes as zeros   its data runs past the end of the input
//   skip: unsafe name (<why>)              the name may not be written (the file name rule)
//   skip: replaced by <entry>              a later entry writes the same file: the last
//                                          one of that name, whose file stays
// A name is shown as its bytes, but for a tab, a control byte, a backslash and a byte that
// is not part of a printable UTF-8 character, each written \xNN (two lowercase hex
// digits): one entry is one line, and a "\" in the column always starts such an escape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.hpp"
#include "extract_file.hpp"
#include "input.hpp"

namespace frame {

// `name` as the listing shows it (above).
std::string listed_name(std::string_view name);

class Listing {
public:
    // `place_header`: the header of the format's own columns, each followed by a tab.
    Listing(const Input& input, Diagnostics& diagnostics, std::string place_header);

    // An entry in walk order. `place`: its own columns, each followed by a tab; `folder`:
    // the output folder it is written to (one name replaces another only within one);
    // `called`: how the action of an earlier namesake names this entry.
    void entry(std::string place, std::string folder, std::string name, std::uint64_t offset, std::uint64_t sectors,
               std::string called);
    // A fault of the walk's, reported as extraction reports it, in walk order.
    void warn(Report report);
    // Decides every action and writes the header, the lines and the faults.
    void finish();

private:
    struct Entry {
        std::string place, folder, name, called;
        std::uint64_t offset, sectors;
    };
    const Input& input_;
    Diagnostics& diagnostics_;
    std::string place_header_;
    std::vector<Entry> entries_;
    // Each fault with the number of entries listed before it.
    std::vector<std::pair<std::size_t, Report>> faults_;
};

}  // namespace frame

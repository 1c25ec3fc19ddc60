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
#include <unordered_map>

#include "diagnostics.hpp"
#include "extract_file.hpp"
#include "input.hpp"
#include "namesakes.hpp"
#include "request.hpp"

namespace extract {

// --list: an extractor writes its listing and nothing else.
inline constexpr frame::Option list_option =
    frame::switch_option("--list", "write one line per entry (tab-separated columns) and nothing else");

// `name` as the listing shows it (above).
std::string listed_name(std::string_view name);

// Made in two passes over the same walk, so that it holds the names, never the lines: the
// first names every entry, so that the last of each name is known; the second writes each
// line as its entry comes.
class Listing {
public:
    // `place_header`: the header of the format's own columns, each followed by a tab; the
    // lines go to `out`.
    Listing(const frame::Input& input, std::FILE* out, frame::Diagnostics& diagnostics, std::string place_header);

    // The first pass: an entry in walk order. `folder`: the output folder it is written to
    // (one name replaces another only within one); `called`: how the action of an earlier
    // namesake names this entry.
    void name(const std::string& folder, std::string_view name, const std::string& called);
    // Ends the first pass, and writes the header.
    void start_lines();
    // The second pass: the same entry, with `place`, its own columns, each followed by a
    // tab; writes its line. Returns false once standard output cannot be written (a pipe
    // whose reader has gone): the walk may stop there.
    bool entry(const std::string& place, const std::string& folder, std::string_view name, std::uint64_t offset,
               std::uint64_t sectors);
    // A fault of the walk's, reported as extraction reports it: given in the second pass
    // only, in walk order.
    void warn(const Report& report);

private:
    const frame::Input& input_;
    std::FILE* out_;
    frame::Diagnostics& diagnostics_;
    std::string place_header_;
    std::uint64_t listed_ = 0;  // entries met in the second pass
    frame::Namesakes namesakes_;
    // How the last entry of each name shared is called, by the number of the first.
    std::unordered_map<std::uint64_t, std::string> replacers_;
};

}  // namespace extract

// One extracted file, done the same way by both extractors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "diagnostics.hpp"
#include "input.hpp"
#include "output.hpp"

namespace frame {

// Where an entry sits in its input, for messages.
struct EntryPlace {
    std::string_view input;
    std::string_view table;  // empty for an input of one table
    std::uint32_t number;    // from 1
};
// "\"input\": table, entry n", or "\"input\": entry n".
std::string describe(const EntryPlace& place);

struct ExtractedFile {
    std::string name;           // as read from the input
    std::uint64_t offset;       // byte position of its data in the input
    std::uint64_t sectors;      // length of its data in sectors
    EntryPlace place;
    std::string progress_line;  // printed once the file exists, before its data is copied
};

// Checks the name, creates the file in `folder`, prints its progress line to `progress`
// and copies its sectors. A name that may not be written is skipped with a warning and no
// progress line; a file that cannot be created or filled, a failed read and data missing
// from the end of the input are reported. Returns false when the disk is full: no later
// entry can be written either, so the run stops.
bool extract_file(const Input& input, const ExtractedFile& file, OutputFolder& folder,
                  std::FILE* progress, Diagnostics& diagnostics);

// Reports a folder or file that could not be made or written, with what follows from it;
// returns false when the disk is full, and says so in place of `consequence`.
bool report_not_made(const std::string& path, const char* what, int error, Diagnostics& diagnostics,
                     const char* consequence = "");

}  // namespace frame

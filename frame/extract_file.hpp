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

struct ExtractedFile {
    std::string name;           // as read from the input
    std::uint64_t offset;       // byte position of its data in the input
    std::uint64_t sectors;      // length of its data in sectors
    std::string_view entry;     // "input: table, entry" for messages
    std::string progress_line;  // printed once the file exists, before its data is copied
};

// Checks the name, creates the file in `folder`, prints its progress line to `progress`
// and copies its sectors. A name that may not be written is skipped with a warning and no
// progress line; a file that cannot be created or filled is reported. Either way the run
// goes on.
void extract_file(const Input& input, const ExtractedFile& file, OutputFolder& folder,
                  std::FILE* progress, Diagnostics& diagnostics);

}  // namespace frame

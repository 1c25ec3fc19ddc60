// One extracted file, done the same way by both extractors, in two steps that a worker
// thread can run: creating the file, then filling it. What each step came to is kept as
// an outcome, to be reported in walk order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input.hpp"
#include "output.hpp"

namespace extract {

// Where an entry sits in its input, for messages.
struct EntryPlace {
    std::string_view input;  // lives as long as the run
    std::string table;       // empty for an input of one table
    std::uint32_t number;    // from 1
};
// "\"input\": table, entry n", or "\"input\": entry n".
std::string describe(const EntryPlace& place);

struct ExtractedFile {
    std::string name;       // as read from the input
    std::uint64_t offset;   // byte position of its data in the input
    std::uint64_t sectors;  // length of its data in sectors
    EntryPlace place;
    std::string progress_line;  // printed once the file exists
    bool backup_taken = false;  // an entry of the same folder is named backup_name(name)
    bool replaced = false;      // a later entry of its name takes its file: not written
};

// A message for standard error: "what: why".
struct Report {
    std::string what;
    std::string why;
};

// What extracting one file came to.
struct FileOutcome {
    bool created = false;    // its progress line is printed
    bool disk_full = false;  // no later entry can be written either: the run stops
    std::string kept;        // the file's path, when an earlier file there is kept as its backup
    std::vector<Report> reports;
};

// Checks the name and creates the file in `folder`: null, with the reason in `outcome`,
// when the name may not be written or the file cannot be created. An earlier regular file
// at the name (one this run did not write: `replaces_own` false) that holds the entry's
// bytes already is left as it is: null, with `outcome.created` set, and nothing to fill.
// One that differs is first kept as its backup (earlier_file.hpp); where that cannot be
// done the file is not extracted, and the earlier one stays.
[[nodiscard]] std::unique_ptr<frame::OutputFile> create_extracted(const frame::Input& input, const ExtractedFile& file,
                                                                  frame::OutputFolder& folder, bool replaces_own,
                                                                  FileOutcome& outcome);

// Copies the file's sectors and closes it; a failed read, a failed write and data missing
// from the end of the input go into `outcome`.
void fill_extracted(const frame::Input& input, const ExtractedFile& file, const frame::OutputFolder& folder,
                    frame::OutputFile& output, FileOutcome& outcome);

// How many bytes of a copy of `length` bytes at `offset` lie past the end of an input of
// `input_size` bytes, and are written as zeros, not counting the tail of a short last
// sector: an archive or image stored without padding after its last file is sound.
std::uint64_t missing_bytes(std::uint64_t input_size, std::uint64_t offset, std::uint64_t length);

// A folder or file that could not be made or written (the failure, named), with what
// follows from it (said in place of `consequence` when the disk is full).
Report not_made(const frame::Failure& failed, const char* consequence = "");

}  // namespace extract

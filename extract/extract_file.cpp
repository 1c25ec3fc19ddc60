// Extraction of one file.
#include "extract_file.hpp"

#include <cerrno>

#include "diagnostics.hpp"
#include "earlier_file.hpp"
#include "file_name.hpp"
#include "sectors.hpp"

namespace extract {

namespace {

// Extracts one entry in two steps: create_extracted opens the output, and fill_extracted copies
// the sectors into the file it returned. Neither prints; messages and flags gather in the
// FileOutcome passed to both, so a caller can show them later and in order. When an earlier file
// holds the name, keep_earlier decides between leaving it, renaming it to its backup and giving
// up. A failed create or write also sets disk_full when space ran out, which is how the caller
// learns to stop.
void add_not_made(const frame::Failure& failed, FileOutcome& outcome) {
    outcome.reports.push_back(not_made(failed));
    outcome.disk_full = frame::is_out_of_space(failed.error);
}

}  // namespace

// With 2048-byte sectors and an input of 5000 bytes, padded is 6144: a copy ending at 6144 misses
// nothing, while 4096 bytes from offset 4096 end at 8192 and miss 3192.
std::uint64_t missing_bytes(std::uint64_t input_size, std::uint64_t offset, std::uint64_t length) {
    const std::uint64_t end = offset + length;
    if (end <= input_size) return 0;
    const std::uint64_t padded = (input_size + frame::sector_size - 1) / frame::sector_size * frame::sector_size;
    if (input_size % frame::sector_size != 0 && end <= padded) return 0;
    // For data starting past the end of the input, counting from offset keeps the result at
    // length, not more.
    return end - (offset < input_size ? input_size : offset);
}

std::string describe(const EntryPlace& place) {
    std::string text = frame::quoted(place.input) + ": ";
    if (!place.table.empty()) {
        text += place.table;
        text += ", ";
    }
    return text + "entry " + std::to_string(place.number);
}

// A full disk overrides the caller's consequence, since it ends the whole run and not just this
// entry.
Report not_made(const frame::Failure& failed, const char* consequence) {
    const char* follows =
        frame::is_out_of_space(failed.error) ? "; the remaining entries were not extracted" : consequence;
    return {failed.what, frame::failure_text(failed) + follows};
}

namespace {

// Keeps the earlier file at the name of `file` when it differs from the entry's bytes;
// returns whether the file is still to be made: false when the earlier one is equal (set
// as made), or could not be kept (reported).
bool keep_earlier(const frame::Input& input, const ExtractedFile& file, frame::OutputFolder& folder,
                  FileOutcome& outcome) {
    // A null input means there is nothing to keep. A failed result is not fatal: the file cannot
    // be compared, so it counts as different and goes on to the rename.
    frame::Result<std::unique_ptr<frame::Input>> earlier = folder.earlier_file(file.name);
    if (earlier && !*earlier) return true;
    if (earlier && frame::same_bytes(**earlier, input, file.offset, file.sectors * frame::sector_size)) {
        // Marks the entry as made though nothing is written, so its progress line still appears.
        outcome.created = true;
        return false;
    }
    if (earlier) earlier->reset();  // closed before it is renamed, as Windows asks
    const std::string path = folder.path_of(file.name), backup = frame::backup_name(file.name);
    const std::string not_kept = "cannot keep the earlier file as " + frame::quoted(backup);
    const char* left = "; it is left as it was, and the entry is not extracted";
    // Renaming here would put the earlier file at a name that another entry of the folder is
    // written to.
    if (file.backup_taken) {
        outcome.reports.push_back({frame::quoted(path), not_kept + ", the name of another entry" + left});
        return false;
    }
    if (const frame::Status renamed = folder.keep_as(file.name, backup); !renamed) {
        outcome.reports.push_back({frame::quoted(path), not_kept + ": " + frame::error_text(renamed.error()) + left});
        return false;
    }
    outcome.kept = path;
    return true;
}

}  // namespace

std::unique_ptr<frame::OutputFile> create_extracted(const frame::Input& input, const ExtractedFile& file,
                                                    frame::OutputFolder& folder, bool replaces_own,
                                                    FileOutcome& outcome) {
    if (const char* why = frame::unsafe_file_name(file.name)) {
        outcome.reports.push_back(
            {describe(file.place), "unsafe name " + frame::quoted(file.name) + " (" + why + "), skipped"});
        return nullptr;
    }
    // A name this run has not made yet holds nothing, as a rule: one call creates the file.
    // Where something is there, an earlier file is compared and kept first.
    frame::Result<std::unique_ptr<frame::OutputFile>> output =
        replaces_own ? folder.file(file.name) : folder.new_file(file.name);
    // Only new_file's refusal of an occupied name leads to the backup; other errors fall through
    // to the report below.
    if (!output && output.error() == EEXIST && !replaces_own) {
        if (!keep_earlier(input, file, folder, outcome)) return nullptr;
        output = folder.file(file.name);
    }
    // Set from the last attempt, so a failed second open is reported like a failed first one.
    outcome.created = static_cast<bool>(output);
    if (!output) {
        add_not_made(frame::named(output.failure(), frame::quoted(folder.path_of(file.name)), "create"), outcome);
        return nullptr;
    }
    return output.take();
}

void fill_extracted(const frame::Input& input, const ExtractedFile& file, const frame::OutputFolder& folder,
                    frame::OutputFile& output, FileOutcome& outcome) {
    const frame::FillResult filled = output.fill(input, file.offset, file.sectors);
    // Closing can itself reveal a failed write, so its status stands for the write's once the copy
    // has succeeded.
    const frame::Status written = filled.written ? output.close() : filled.written;
    if (!filled.read) outcome.reports.push_back({describe(file.place), frame::failure_text(filled.read.failure())});
    // Returns before the cut-off message, which would claim zeros were written.
    if (!written)
        return add_not_made(frame::named(written.failure(), frame::quoted(folder.path_of(file.name)), "write"),
                            outcome);
    const std::uint64_t length = file.sectors * frame::sector_size;
    if (const std::uint64_t missing = missing_bytes(input.size(), file.offset, length)) {
        outcome.reports.push_back({describe(file.place), "data cut off by the end of the input (" +
                                                             std::to_string(missing) + " of " + std::to_string(length) +
                                                             " bytes written as zeros)"});
    }
}

}  // namespace extract

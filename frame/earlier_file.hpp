// The earlier file at an output's name: compared with what would be written there, left
// as it is when equal, and kept as "<name>~" when it differs, so that a run never replaces
// a user's work without keeping it.
//
// An equal file is not renamed, rewritten or touched: an editor's save made while the run
// compares it, or after, stays where it was saved. One that differs is renamed to its
// backup before the new file takes the name, so that a save made after the comparison is
// in the backup. Either way no save is lost, whenever it is made.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "diagnostics.hpp"
#include "input.hpp"
#include "output.hpp"

namespace frame {

// The name an earlier file is kept under: "<name>~", one backup, replacing an older one.
std::string backup_name(const std::string& name);

// Whether `file` holds exactly the `length` bytes of `source` from `offset`, bytes past the
// source's end being zeros, as a copy writes them: sizes first, then bytes piece by piece.
// A read that fails counts as a difference, so that what cannot be compared is kept.
bool same_bytes(const Input& file, const Input& source, std::uint64_t offset, std::uint64_t length);

// What committing a staged file did with the earlier file at its path.
struct [[nodiscard]] KeepingCommit {
    enum Earlier {
        none,   // there was none (or a link, replaced itself): the file took the path
        equal,  // it holds the same bytes and is left as it is; the staged file is dropped
        kept,   // it differs and is kept as backup_name(path); the file took the path
    } earlier = none;
    Status status;               // what stopped the commit; the path is then as it was
    bool backup_failed = false;  // the error is of keeping the earlier file
};

// Puts `file`, written whole, at `path` as above. A device, a FIFO or a socket at the path
// is refused; so is a folder, and `input`.
KeepingCommit commit_keeping_earlier(StagedFile& file, const std::string& path, const Input& input);

// Says what a commit at `path` did with the earlier `kind` of file ("file", "dump"): a
// note when it was kept; a failure when the commit was stopped, whose status is returned;
// otherwise nothing, and 0.
int report_commit(const KeepingCommit& committed, const std::string& path, const char* kind, Diagnostics& diagnostics);

// Refuses a device, a FIFO or a socket at an output's `path`, before anything is written:
// reported ("\"path\": is a device, not replaced"), and true.
bool refused_special_file(const std::string& path, Diagnostics& diagnostics);

// The names of an extraction's entries that end in "~", by folder, compared as names of
// one folder are on this system (file_name_key): the backup of an extracted file may not
// take one, lest it replace that entry's file or be replaced by it.
class EntryBackups {
public:
    void add(std::string_view folder, std::string_view name);
    // Whether an entry of `folder` is named backup_name(`name`).
    bool taken(std::string_view folder, const std::string& name) const;

private:
    std::set<std::string> keys_;
};

}  // namespace frame

// Comparing and keeping the earlier file at an output's name.
#include "earlier_file.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "copy_buffer.hpp"
#include "file_name.hpp"

namespace frame {

// Decides what becomes of a file already standing at an output's name. commit_keeping_earlier
// compares it with the staged file through same_bytes, then either leaves the staged file
// uncommitted or has the earlier one renamed before the new one takes the path; report_commit
// turns the outcome into messages. EntryBackups answers only from the names added so far, so an
// extraction's entries must be added before it is asked.
std::string backup_name(const std::string& name) { return name + "~"; }

bool same_bytes(const Input& file, const Input& source, std::uint64_t offset, std::uint64_t length) {
    if (file.size() != length) return false;
    constexpr std::size_t piece = file_piece_size;
    const std::unique_ptr<char[]> mine(new char[piece]), theirs(new char[piece]);
    for (std::uint64_t at = 0; at < length; at += piece) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece, length - at));
        // What of this piece lies inside the source; the rest is zeros.
        const std::uint64_t from = offset + at;
        // The test against size() comes first because the unsigned subtraction would wrap for a
        // position past the end. With a source of 10 bytes, offset 8 and length 6, count is 6 and
        // inside is 2: two bytes are read and four stay zeros.
        const auto inside =
            static_cast<std::size_t>(from >= source.size() ? 0 : std::min<std::uint64_t>(count, source.size() - from));
        std::memset(theirs.get() + inside, 0, count - inside);
        if (!file.read_at(at, mine.get(), count) || (inside > 0 && !source.read_at(from, theirs.get(), inside)) ||
            std::memcmp(mine.get(), theirs.get(), count) != 0) {
            return false;
        }
    }
    return true;
}

KeepingCommit commit_keeping_earlier(StagedFile& file, const std::string& path, const Input& input) {
    KeepingCommit result;
    Result<std::unique_ptr<Input>> earlier = open_replaced_file(path, input);
    if (!earlier) {
        result.status = earlier.failure();
        return result;
    }
    // Success with a null pointer means there is no earlier file to compare or keep, so a plain
    // commit is enough.
    if (!*earlier) {
        result.status = file.commit();
        return result;
    }
    // A file that must stay is refused whatever it holds.
    if (!(result.status = file.commit_refusal())) return result;
    const Result<std::unique_ptr<Input>> written = file.written();
    // If the staged bytes cannot be opened again, the files count as different and the earlier one
    // is kept.
    if (written && same_bytes(**earlier, **written, 0, (*written)->size())) {
        result.earlier = KeepingCommit::equal;
        return result;
    }
    earlier->reset();  // closed before it is renamed, as Windows asks
    // Set before the outcome is known, so it holds after a failed commit too: status must be
    // checked first, as report_commit does.
    result.earlier = KeepingCommit::kept;
    result.status = file.commit_keeping(backup_name(path));
    result.backup_failed = !result.status;
    return result;
}

int report_commit(const KeepingCommit& committed, const std::string& path, const char* kind, Diagnostics& diagnostics) {
    const std::string backup = quoted(backup_name(path));
    if (committed.backup_failed) {
        return diagnostics.fail(quoted(path), std::string("cannot keep the earlier ") + kind + " as " + backup + ": " +
                                                  error_text(committed.status.error()) + "; it is left as it was");
    }
    if (!committed.status) return diagnostics.fail(named(committed.status.failure(), quoted(path), "write"));
    if (committed.earlier == KeepingCommit::kept) {
        diagnostics.note(quoted(path), std::string("the earlier ") + kind + " differs and is kept as " + backup);
    }
    return 0;
}

bool refused_special_file(const std::string& path, Diagnostics& diagnostics) {
    const Status refused = refuse_special_file(path);
    if (!refused) diagnostics.fail(refused.failure());
    return !refused;
}

void EntryBackups::add(std::string_view folder, std::string_view name) {
    // Only the name is keyed; the folder is stored as given, so add and taken must be passed the
    // same spelling of it.
    if (!name.empty() && name.back() == '~') keys_.insert(std::string(folder) + '/' + file_name_key(name));
}

bool EntryBackups::taken(std::string_view folder, const std::string& name) const {
    return !keys_.empty() && keys_.count(std::string(folder) + '/' + file_name_key(backup_name(name))) > 0;
}

}  // namespace frame

// How outputs are made. Every output file is created afresh at its name: whatever
// non-directory sits there (a file, a link, even a dangling one, a FIFO, a device node) is
// removed first, never written through or opened, unless it is the input itself, which is
// never removed. A directory at a file's name is refused. Folders inside a tool's own
// output that exist as symbolic links are refused, never entered; a top folder the user
// names may be a link of the user's own, and is followed. An earlier regular file at the
// name is compared first, and kept when it differs (earlier_file.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input.hpp"
#include "sectors.hpp"

namespace frame {

// How a fill went: the failure of the read that stopped the copy (the rest written as
// zeros), and that of the write that stopped the fill; either, both or none.
struct [[nodiscard]] FillResult {
    Status read;
    Status written;
};

// A file being written, from its first byte on.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Appends `count` bytes; fails with the error of the write that failed.
    virtual Status write(const char* bytes, std::size_t count) = 0;
    // Appends `length` bytes of `input` from byte `offset`, copied in the kernel where the
    // system can. Whatever lies past the input's end is zeros, left as a hole where the file
    // system allows, so a corrupt size costs no time. After a failed read the rest is zeros
    // too, so the file still has its full size.
    virtual FillResult copy(const Input& input, std::uint64_t offset, std::uint64_t length) = 0;
    // Appends `sectors` whole 2048-byte sectors of `input` from byte `offset`, as copy().
    FillResult fill(const Input& input, std::uint64_t offset, std::uint64_t sectors) {
        return copy(input, offset, sectors * sector_size);
    }
    // Finishes the file; fails with the error of a late write ("write").
    virtual Status close() = 0;
};

// A folder an extractor creates files and folders in. The disk one is made by
// open_output_folder; tests and fuzzers use recording ones.
class OutputFolder {
public:
    explicit OutputFolder(std::string path) : path_(std::move(path)) {}
    virtual ~OutputFolder() = default;

    // The folder's path as shown in messages.
    const std::string& path() const { return path_; }
    // The path of `name` inside it, as shown in messages (joined_path).
    std::string path_of(const std::string& name) const;

    // Creates the folder `name` inside this one, or enters it if it exists as a folder.
    virtual Result<std::unique_ptr<OutputFolder>> folder(const std::string& name) = 0;
    // Creates the file `name` inside this one afresh.
    virtual Result<std::unique_ptr<OutputFile>> file(const std::string& name) = 0;
    // Creates the file `name` inside this one where nothing is at the name; fails with
    // EEXIST, leaving it alone, where anything is. One call where a fresh folder is filled.
    virtual Result<std::unique_ptr<OutputFile>> new_file(const std::string& name) = 0;
    // The regular file at `name` that file() would replace, opened for reading (never
    // through a link, without waiting on a FIFO) so that it can be compared and kept. Null
    // when there is none, or nothing that holds bytes of its own (a link, a FIFO, a device,
    // a socket), or the input, which file() refuses. Fails when a regular file is there but
    // cannot be read.
    virtual Result<std::unique_ptr<Input>> earlier_file(const std::string& name) = 0;
    // Renames what is at `name` to `backup` inside this folder, replacing what is there (a
    // link itself, never its target). Refused when `backup` is a folder or the input, and
    // on Windows when either name is marked read-only.
    virtual Status keep_as(const std::string& name, const std::string& backup) = 0;

private:
    std::string path_;
};

// The folder at `path` on disk (relative to the working directory), created if missing.
// Outputs made in it and below never replace `input`.
Result<std::unique_ptr<OutputFolder>> open_output_folder(const std::string& path, const Input& input);

// The file at `path`, created afresh; never `input`.
Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path, const Input& input);

// Fails with error_is_device, error_is_fifo or error_is_socket, naming `path`, when such a
// thing sits there (looked at, never opened, a link not followed): a staged file is never
// renamed over one.
Status refuse_special_file(const std::string& path);

// The regular file at `path` that a staged file committed there would replace, opened for
// reading (so that it can be compared and kept), never through a link and without waiting
// on a FIFO. Null when there is none, or a link (whose target an output never touches).
// Refused as the output would be: a folder (EISDIR), `input` itself
// (error_output_is_input), a device, a FIFO or a socket (refuse_special_file).
Result<std::unique_ptr<Input>> open_replaced_file(const std::string& path, const Input& input);

// A file written under a temporary name beside its path and put in its place only by
// commit(), so that a run that fails or ends early leaves no part of it: a staged file
// dropped before its commit is removed.
class StagedFile : public OutputFile {
public:
    // Writes over what is written already, or past it, at byte `position`: how changes are
    // laid over a copy of the input. A gap left past the end reads as zeros.
    virtual Status write_at(std::uint64_t position, const char* bytes, std::size_t count) = 0;
    // The same for `length` bytes of `input` from `offset`, copied in the kernel where the
    // system can.
    virtual FillResult copy_at(std::uint64_t position, const Input& input, std::uint64_t offset,
                               std::uint64_t length) = 0;
    // Cuts or extends the file to `size` bytes (zeros when extended).
    virtual Status resize(std::uint64_t size) = 0;
    // Closes the file and renames it to its path, replacing what is there (a link itself,
    // never its target). Refused (error_output_is_input) when what is at the path, or what
    // it links to, is one of the files that must stay.
    virtual Status commit() = 0;
    // The same, but what is at the path is first renamed to `backup` (a link itself, never
    // its target), replacing what is there; refused as the path is when `backup` is one of
    // the files that must stay. When the file cannot then take the path, what was there is
    // put back.
    virtual Status commit_keeping(const std::string& backup) = 0;
    // Fails as commit() would be refused now because the path holds one of the files that
    // must stay (error_output_is_input); nothing is changed.
    virtual Status commit_refusal() = 0;
    // What has been written so far, read back.
    virtual Result<std::unique_ptr<Input>> written() = 0;
};

// What a staged file is made as.
enum class Staged {
    // A file rebuilt from the input: it takes the input's permissions, and its commit is
    // refused when the path links to one of the files that must stay.
    from_input,
    // A file made afresh, as create_output_file makes one: a new file's permissions, and
    // whatever non-folder is at the path is replaced, a link whatever it leads to, unless
    // it is one of the files that must stay.
    afresh,
};

// The staged file for `path`, made from `input`: it never replaces `input` nor any of `kept`
// (the other files the run reads). On POSIX a file rebuilt from the input takes `input`'s
// permission bits whatever the umask, as a file edited in place keeps its mode: a private
// archive stays private.
Result<std::unique_ptr<StagedFile>> create_staged_file(const std::string& path, const Input& input,
                                                       std::vector<FileIdentity> kept,
                                                       Staged made = Staged::from_input);

// What a staged file for `path` would meet, found without making or changing anything (a
// run that only reports what it would do): the error its creation would fail with (its
// folder missing, not a folder, not writable), else the error its commit would fail with
// (what is at the path is `input` or one of `kept`, a device, a FIFO or a socket, or is a
// folder), else 0 for both.
struct StagedFileCheck {
    int create_error = 0;
    int commit_error = 0;
};
StagedFileCheck check_staged_file(const std::string& path, const Input& input, std::vector<FileIdentity> kept);

}  // namespace frame

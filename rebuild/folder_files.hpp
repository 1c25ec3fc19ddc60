// The folder an extractor made, read back by a packer: its files matched to the entries
// they stand for, compared with those entries' extractions on worker threads, and opened
// again for their copy. Files are opened from the held folder, never through a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "diagnostics.hpp"
#include "file_name.hpp"
#include "input.hpp"
#include "input_folder.hpp"
#include "output.hpp"
#include "placement.hpp"
#include "rebuilt_output.hpp"

namespace rebuild {

// What an extractor writes for an entry: `sectors` whole sectors from byte `data_at`,
// zeros past the end of the input.
struct Extent {
    std::uint64_t data_at;
    std::uint64_t sectors;
};

// Whether `file` differs from what an extractor writes for `extent` of `input`. Past the
// input's end the extraction is zeros, and so are the file's holes, which are passed over
// unread: an extractor leaves such a tail as one. A shorter file stands for itself followed
// by zeros, as the packers pack it: a file packed with a length that is not whole sectors
// is unchanged in the output it went into. Fails with the error of a read of either that
// failed.
frame::Result<bool> differs_from_extraction(const frame::Input& input, Extent extent, const frame::Input& file);

// A file of the folder, as found and then compared with its entry's extraction. Its folder
// is an index into the folder's names: a path of its own would double a packer's memory on
// inputs of many files.
struct FolderFile {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    FolderFile(std::uint32_t folder_, std::string name_, std::string why_ = "")
        : folder(folder_), name(std::move(name_)), why(std::move(why_)) {}

    std::uint32_t folder;
    std::string name;
    std::size_t entry = none;  // none: not compared, and `why` says why
    std::string why;           // a warning, shown in the folder's order
    bool compared = false;
    bool changed = false;
    // Of the file as compared, so that the copy opens that same file again.
    std::uint64_t size = 0;
    frame::FileIdentity identity;
};

// A deque: grown by parts, it never holds the old and the new copy of every file at once.
using FolderFiles = std::deque<FolderFile>;

// The folder an extractor made, held open, and the names of the folders in it that hold
// files; files name their folder by index, 0 being the top folder itself.
struct ReadFolder {
    std::string path;
    std::unique_ptr<frame::InputFolder> top;
    std::vector<std::string> names = {""};

    std::string path_of(std::uint32_t folder) const { return folder ? frame::joined_path(path, names[folder]) : path; }
    std::string path_of(const FolderFile& file) const { return frame::joined_path(path_of(file.folder), file.name); }
    // A folder of the tree, open: the top one, or one opened from it and held here.
    struct OpenFolder {
        const frame::InputFolder* folder;
        std::unique_ptr<frame::InputFolder> held;  // none for the top one
    };
    // The folder numbered `folder`.
    frame::Result<OpenFolder> open(std::uint32_t folder) const;
};

// Whether `name` is a backup's, as extractors and editors make them ("<name>~"). A backup
// that no entry names is never an input, and is passed over unsaid.
inline bool is_backup_name(std::string_view name) { return !name.empty() && name.back() == '~'; }

// Why a file of the folder is not packed, when it cannot be opened as a file of its own.
std::string not_opened_text(int error);

// Adds the files of `listing`, the folder numbered `folder`, each with the entry
// `entry_named` gives for its name (or `unnamed_why` when none), and keeps their
// identities so that no output replaces them. A backup that no entry names is passed over.
void add_folder_files(const std::vector<frame::FolderEntry>& listing, std::uint32_t folder,
                      const std::function<std::size_t(std::string_view)>& entry_named, const char* unnamed_why,
                      FolderFiles& files, std::vector<frame::FileIdentity>& kept);

// Compares every file that has an entry with that entry's extraction (`extent_of` gives
// it), on the extractors' workers: the reading of both is most of a packer's time. Each
// worker holds at most a folder and a file open, however many files there are. A file
// compared already is passed over. A changed file with more than one name (a hard link)
// may be a name of a file outside the folder: it is not packed, and its entry keeps its
// data.
void compare_all(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of,
                 const ReadFolder& folder, FolderFiles& files);

// Whether a file of the folder that is not empty holds its entry's data: compares the files
// not compared yet as compare_all does, in the folder's order, until one does. A folder of which none does is
// not the folder of this input (another disc's, of the same names). The files compared
// keep what was found, and compare_all passes over them.
bool holds_an_unchanged_file(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of,
                             const ReadFolder& folder, FolderFiles& files);

// A changed file of the folder, opened again for its copy into the output; refused if
// another file took its place since it was compared.
class FolderFileSource final : public frame::InputSource {
public:
    FolderFileSource(const ReadFolder& folder, const FolderFile& file) : folder_(folder), file_(file) {}

    std::uint64_t size() const override { return file_.size; }
    frame::Result<std::unique_ptr<frame::Input>> open() const override;

private:
    const ReadFolder& folder_;
    const FolderFile& file_;
};

// A packer's output made from its input and the folder: the input copied into the rebuilt
// file on a thread of its own (the copy needs no plan) while the folder's files are
// compared with their entries; then the plan's pieces laid over the copy. Under --check
// the file writes nothing, and the folder is compared all the same.
class FolderRebuild {
public:
    // Starts the copy, compares the files (`extent_of` gives an entry's extraction) and
    // shows each file's warning in the folder's order.
    FolderRebuild(const frame::Input& input, RebuiltFile& rebuilt, const ReadFolder& folder, FolderFiles& files,
                  const std::function<Extent(std::size_t)>& extent_of, frame::Diagnostics& diagnostics);
    ~FolderRebuild();
    FolderRebuild(const FolderRebuild&) = delete;
    FolderRebuild& operator=(const FolderRebuild&) = delete;

    // The changed files, by entry, each opened again for its copy.
    const std::vector<ChangedFile>& changed() const { return changed_; }

    // Waits for the copy, lays `output` over it and puts the file in place. A failed read
    // names the changed file it was of (`path_of` its entry), or else `input_path`.
    // Returns 0, or the run's failing status once reported.
    int commit(const RebuiltOutput& output, const std::string& input_path,
               const std::function<std::string(std::size_t)>& path_of, frame::Diagnostics& diagnostics);

private:
    void join();

    RebuiltFile& rebuilt_;
    frame::FillResult base_;
    std::vector<std::thread> copier_;
    std::deque<FolderFileSource> sources_;
    std::vector<ChangedFile> changed_;
};

}  // namespace rebuild

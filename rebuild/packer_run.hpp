// One run of a packer, the same for every format: the folder an extractor made matched to
// the input's entries, its files compared with their extractions on worker threads, the
// changed ones placed by the format's plan, the output written and put in place, and
// where each changed file went reported. A format says only what is its own: which entry
// a file of its folder stands for, what an entry's extraction is, and where a changed
// file may go with what else changes with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics.hpp"
#include "folder_files.hpp"
#include "input.hpp"
#include "input_folder.hpp"
#include "patch_file.hpp"
#include "placement.hpp"
#include "rebuilt_output.hpp"
#include "request.hpp"
#include "run_input.hpp"

namespace rebuild {

// Where a format's plan puts the changed files, and the output that comes of it.
struct PackPlan {
    RebuiltOutput output;            // its pieces are every byte range of the input that the run changes
    std::vector<PlacedFile> placed;  // in the order given
    std::vector<UnplacedFile> unplaced;
    std::uint64_t grown_sectors = 0;
};

// Earlier entries of a name that keep their data (namesakes.hpp), as the run notes them.
struct NamesakesKept {
    std::size_t count = 0;
    const char* same_name = "";  // "the same name": what they share
    std::string first;           // the first of them, as the format names an entry
};

// What a format says to the run. Entries are numbered as the format keeps them; the
// folder's files name them so.
class PackFormat {
public:
    virtual ~PackFormat() = default;

    // What the output is made from, in the summary: "the archive", "the image".
    virtual const char* input_called() const = 0;
    virtual NamesakesKept namesakes_kept() const = 0;
    // Adds the files of the folder (its top level is `listing`) to `files`, each with the
    // entry it stands for, and keeps their identities and those of the folders read so
    // that no output replaces them.
    virtual void find_files(const std::vector<frame::FolderEntry>& listing, ReadFolder& folder, FolderFiles& files,
                            std::vector<frame::FileIdentity>& kept) const = 0;
    // What the format's extractor writes for `entry`.
    virtual Extent extent_of(std::size_t entry) const = 0;
    // Whether the folder is refused before anything is made (then reported): it may be
    // another input's. Files it compares keep what was found.
    virtual bool refuses(const frame::Input&, const ReadFolder&, FolderFiles&, frame::Diagnostics&) const {
        return false;
    }
    // Places `changed` (entries as numbered here) in an input of `input_size` bytes.
    virtual PackPlan plan(std::uint64_t input_size, const std::vector<ChangedFile>& changed) = 0;
    // The file of `entry` in the folder, as messages name it.
    virtual std::string path_of(std::size_t entry) const = 0;
    // How the report names `entry`, and the sector it says a placed file starts at.
    virtual std::string placed_name(std::size_t entry) const = 0;
    virtual std::uint64_t placed_sector(const PlacedFile& placed) const = 0;
    // What else the plan changed, said once the output at `output` is in place.
    virtual void report_changes(const std::string& /*output*/, frame::Diagnostics&) const {}
};

// The folder an extractor made, held open, and its top level.
struct ListedFolder {
    ReadFolder folder;
    std::vector<frame::FolderEntry> listing;
};

// The folder `opened` (or why it could not be, `path` naming it then) with its top level
// read; none once "cannot read" is reported.
std::optional<ListedFolder> list_folder(frame::Result<ReadFolder> opened, const std::string& path,
                                        frame::Diagnostics& diagnostics);

// What a packer starts from: the patch asked for, checked before anything else, and its
// input, opened as an input of `kind`; none once the refusal is reported.
struct PackerStart {
    PatchRequest patch;
    std::unique_ptr<frame::Input> input;
};
std::optional<PackerStart> start_packer(const frame::Request& request, const frame::InputKind& kind,
                                        frame::Diagnostics& diagnostics);

// What the run is given once the format has read its input and opened its folder.
struct PackerInput {
    const std::string& input_path;
    const frame::Input& input;
    std::string output;     // where the rebuilt file goes
    EarlierOutput earlier;  // what becomes of a file there
    bool check;             // --check: report what the run would do, write nothing
    ListedFolder folder;
    std::FILE* out;      // where the placed lines and the summary go
    PatchRequest patch;  // the patch written beside the output or instead of it, if any
};

// The run `request` asks for on `input` with `folder`: its output at the path given, or
// else at `default_output`.
PackerInput packer_input(const frame::Request& request, const PackerStart& start, const std::string& default_output,
                         ListedFolder folder, std::FILE* out);

// The run, in its steps; returns the exit status.
class PackerRun {
public:
    PackerRun(PackerInput given, PackFormat& format, frame::Diagnostics& diagnostics)
        : given_(std::move(given)), format_(format), diagnostics_(diagnostics) {}

    int run();

private:
    void note_namesakes();
    // Compares the folder's files on workers while the input is copied into the output,
    // places the changed ones and writes the output; 0, or the failing status once
    // reported.
    int write_output(std::vector<frame::FileIdentity> kept);
    void warn_unplaced() const;
    void report_placed() const;

    PackerInput given_;
    PackFormat& format_;
    frame::Diagnostics& diagnostics_;
    FolderFiles files_;
    PackPlan plan_;  // once made: what the output changes, and where each file went
};

}  // namespace rebuild

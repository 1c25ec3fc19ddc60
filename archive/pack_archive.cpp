// korpack: the archive's entries and the folder korbex made of it, handed to the packer
// run with what the archive's format says: which file of the folder is which entry, and
// where a changed file may go.
#include "pack_archive.hpp"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "archive_walk.hpp"
#include "file_name.hpp"
#include "folder_files.hpp"
#include "listing.hpp"
#include "output.hpp"
#include "pack_plan.hpp"
#include "packer_run.hpp"
#include "rebuilt_name.hpp"
#include "run_input.hpp"

namespace archive {
namespace {

using rebuild::FolderFile;
using rebuild::FolderFiles;

// Finds the files of a table folder and the entries they stand for.
void list_table_folder(const ArchiveEntries& entries, const std::string& folder, rebuild::ReadFolder& pack,
                       FolderFiles& files, std::vector<frame::FileIdentity>& kept) {
    const frame::Result<std::unique_ptr<frame::InputFolder>> opened = pack.top->folder(folder);
    const frame::Result<std::vector<frame::FolderEntry>> listing =
        opened ? (*opened)->list() : frame::failure(opened.error());
    if (!listing) {
        // A link says by itself why it is not read.
        const bool link = listing.error() == frame::error_folder_is_link;
        const std::string why = frame::failure_text(frame::named(listing.failure(), {}, link ? "" : "read"));
        files.push_back({0, folder, why + "; its files are not packed"});
        return;
    }
    const auto index = static_cast<std::uint32_t>(pack.names.size());
    pack.names.push_back(folder);
    rebuild::add_folder_files(
        *listing, index, [&](std::string_view name) { return entries.find(folder, name); },
        "no entry of the archive has this name; not added", files, kept);
}

// The entries korpack packs; none once a refusal is reported.
std::optional<ArchiveEntries> read_packed_entries(const frame::Input& input, const std::string& input_path,
                                                  frame::Diagnostics& diagnostics) {
    frame::ByteReader reader(input);
    frame::Result<ArchiveEntries> read = read_entries(reader);
    if (!read) {
        diagnostics.fail(frame::named(read.failure(), frame::quoted(input_path), "read"));
        return std::nullopt;
    }
    if (read->too_many) {
        diagnostics.fail(frame::quoted(input_path), std::string(shared_file_tables) + "; nothing written");
        return std::nullopt;
    }
    return read.take();
}

// The folder korbex made of the archive, named `root`.
frame::Result<rebuild::ReadFolder> open_top_folder(const std::string& root) {
    frame::Result<std::unique_ptr<frame::InputFolder>> top = frame::open_input_folder(root);
    if (!top) return frame::failure(top.error());
    return rebuild::ReadFolder{root, top.take()};
}

// What korpack's format says to the packer run.
class ArchiveFormat final : public rebuild::PackFormat {
public:
    ArchiveFormat(const ArchiveEntries& entries, const std::string& root) : entries_(entries), root_(root) {}

    const char* input_called() const override { return "the archive"; }
    rebuild::NamesakesKept namesakes_kept() const override {
        return {entries_.namesakes, "the same folder and name", entries_.first_namesake};
    }
    // The table folders' files; anything else of the top folder is said and passed over.
    void find_files(const std::vector<frame::FolderEntry>& listing, rebuild::ReadFolder& folder, FolderFiles& files,
                    std::vector<frame::FileIdentity>& kept) const override {
        for (const frame::FolderEntry& found : listing) {
            kept.push_back(found.identity);
            const bool table = entries_.folders.count(found.name) > 0;
            if (!table && rebuild::is_backup_name(found.name)) continue;
            if (table && (found.kind == frame::FolderEntry::folder || found.kind == frame::FolderEntry::link)) {
                list_table_folder(entries_, found.name, folder, files, kept);
            } else {
                files.push_back({0, found.name,
                                 found.kind == frame::FolderEntry::folder
                                     ? "no table of the archive has this folder; not added"
                                     : "not a table folder; not added"});
            }
        }
    }
    rebuild::Extent extent_of(std::size_t entry) const override { return archive::extent_of(entries_.entries[entry]); }
    rebuild::PackPlan plan(std::uint64_t input_size, const std::vector<ChangedFile>& changed) override {
        return plan_pack(entries_, input_size, changed);
    }
    std::string path_of(std::size_t entry) const override {
        return frame::joined_path(root_, entries_.entries[entry].path());
    }
    std::string placed_name(std::size_t entry) const override {
        const PackEntry& packed = entries_.entries[entry];
        return packed.folder() + "\\" + extract::listed_name(packed.name);
    }
    std::uint64_t placed_sector(const PlacedFile& placed) const override {
        return entries_.entries[placed.entry].base_sector + placed.start;
    }

private:
    const ArchiveEntries& entries_;
    const std::string& root_;
};

}  // namespace

int run_korpack(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::optional<rebuild::PackerStart> start = rebuild::start_packer(request, archive_input, diagnostics);
    if (!start) return diagnostics.status();
    const frame::Input& input = *start->input;
    const std::optional<std::string> root = frame::run_top_folder(input_path, diagnostics);
    if (!root) return diagnostics.status();
    const std::optional<ArchiveEntries> entries = read_packed_entries(input, input_path, diagnostics);
    if (!entries) return diagnostics.status();
    std::optional<rebuild::ListedFolder> folder = rebuild::list_folder(open_top_folder(*root), *root, diagnostics);
    if (!folder) return diagnostics.status();

    ArchiveFormat format(*entries, *root);
    // The root is the input's base name: so is the output's.
    return rebuild::PackerRun(
               rebuild::packer_input(request, *start, *rebuild::rebuilt_name(input_path), std::move(*folder), out),
               format, diagnostics)
        .run();
}

}  // namespace archive

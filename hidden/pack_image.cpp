// vimpack: the image's table and the folder ISO, handed to the packer run with what the
// image's format says: which file of ISO is which entry, where a changed file may go, the
// folder of another disc refused, and the ISO 9660 volume size raised.
#include "pack_image.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base_name.hpp"
#include "change_report.hpp"
#include "console.hpp"
#include "file_name.hpp"
#include "folder_files.hpp"
#include "image_plan.hpp"
#include "input.hpp"
#include "listing.hpp"
#include "output.hpp"
#include "packer_run.hpp"
#include "rebuilt_name.hpp"
#include "run_input.hpp"
#include "volume_report.hpp"

namespace hidden {
namespace {

constexpr const char* folder_name = "ISO";

// The folder ISO of the working directory, where vimlorn puts it; when there is none, the
// one beside the image, so that an image dropped on the program finds the folder that
// vimlorn made beside it. The run says when it reads that one.
frame::Result<rebuild::ReadFolder> open_iso_folder(const std::string& input_path, frame::Diagnostics& diagnostics) {
    frame::Result<std::unique_ptr<frame::InputFolder>> here = frame::open_input_folder(folder_name);
    if (here) return rebuild::ReadFolder{folder_name, here.take()};
    const std::string beside = frame::folder_of(input_path);
    if (!frame::is_not_found(here.error()) || beside.empty()) return frame::failure(here.error());
    frame::Result<std::unique_ptr<frame::InputFolder>> other = frame::open_input_folder(beside + folder_name);
    if (!other) return frame::failure(here.error());
    diagnostics.note(frame::quoted(beside + folder_name), "read, beside the image: the working directory holds no ISO");
    return rebuild::ReadFolder{beside + folder_name, other.take()};
}

// What vimpack's format says to the packer run.
class ImageFormat final : public rebuild::PackFormat {
public:
    ImageFormat(const ImageEntries& entries, const VolumeCopies& copies, const std::string& input_path,
                std::string iso_path, bool foreign_folder)
        : entries_(entries),
          copies_(copies),
          input_path_(input_path),
          iso_path_(std::move(iso_path)),
          foreign_folder_(foreign_folder) {}

    const char* input_called() const override { return "the image"; }
    rebuild::NamesakesKept namesakes_kept() const override {
        return {entries_.namesakes, "the same name", "entry " + std::to_string(entries_.first_namesake)};
    }
    void find_files(const std::vector<frame::FolderEntry>& listing, rebuild::ReadFolder&, rebuild::FolderFiles& files,
                    std::vector<frame::FileIdentity>& kept) const override {
        rebuild::add_folder_files(
            listing, 0, [&](std::string_view name) { return entries_.find(name); },
            "no entry of the image's table has this name; not added", files, kept);
    }
    rebuild::Extent extent_of(std::size_t entry) const override {
        return {entries_.entries[entry].data_at, entries_.entries[entry].sectors};
    }
    // Another disc of the game has the same names: its folder would replace every file. A
    // folder that changes nothing is no harm; an image whose entries hold no data has
    // nothing to match, and takes any folder.
    bool refuses(const frame::Input& input, const rebuild::ReadFolder& iso, rebuild::FolderFiles& files,
                 frame::Diagnostics& diagnostics) const override {
        const bool any_data = std::any_of(entries_.entries.begin(), entries_.entries.end(),
                                          [](const HiddenEntry& entry) { return entry.sectors > 0; });
        const auto extent = [&](std::size_t entry) { return extent_of(entry); };
        if (foreign_folder_ || !any_data || rebuild::holds_an_unchanged_file(input, extent, iso, files) ||
            std::none_of(files.begin(), files.end(), [](const rebuild::FolderFile& found) { return found.changed; })) {
            return false;
        }
        diagnostics.fail(frame::quoted(iso.path),
                         "not one of its files holds its entry's data in " + frame::quoted(input_path_) +
                             ": the folder of another disc? nothing written; --foreign-folder takes it all "
                             "the same (a total conversion)");
        return true;
    }
    rebuild::PackPlan plan(std::uint64_t input_size, const std::vector<rebuild::ChangedFile>& changed) override {
        ImagePlan plan = plan_image(entries_, copies_, input_size, changed);
        volume_ = plan.volume;
        udf_anchor_ = std::move(plan.udf_anchor);  // the output reads its sector
        return std::move(plan.files);
    }
    std::string path_of(std::size_t entry) const override {
        return frame::joined_path(iso_path_, entries_.entries[entry].name);
    }
    std::string placed_name(std::size_t entry) const override {
        return extract::listed_name(entries_.entries[entry].name);
    }
    std::uint64_t placed_sector(const rebuild::PlacedFile& placed) const override { return placed.start; }
    // The ISO 9660 volume size raised and the UDF anchor copied, as the image grew.
    void report_changes(const std::string& output, frame::Diagnostics& diagnostics) const override {
        report_volume(volume_, udf_anchor_, output, diagnostics);
    }

private:
    const ImageEntries& entries_;
    const VolumeCopies& copies_;
    const std::string& input_path_;
    const std::string iso_path_;  // the folder read
    const bool foreign_folder_;
    VolumeSizeChange volume_;
    UdfAnchorCopy udf_anchor_;
};

// What a failed read of the image's descriptor sets names.
std::string volume_descriptors_of(const std::string& input_path) {
    return frame::quoted(input_path) + ": ISO 9660 volume descriptors";
}

}  // namespace

int run_vimpack(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::optional<rebuild::PackerStart> start = rebuild::start_packer(request, image_input, diagnostics);
    if (!start) return diagnostics.status();
    const frame::Input& input = *start->input;
    const std::optional<std::string> rebuilt_path = rebuild::rebuilt_name(input_path);
    if (!rebuilt_path) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::optional<HiddenTable> table = read_image_table(input, input_path, diagnostics);
    if (!table) return diagnostics.status();
    frame::ByteReader reader(input);
    frame::Result<IsoVolume> volume = read_iso_volume(reader);
    if (!volume) return diagnostics.fail(frame::named(volume.failure(), volume_descriptors_of(input_path)));
    const ImageEntries entries = image_entries(*table, volume.take());
    const frame::Result<VolumeCopies> copies = read_volume_copies(reader, entries);
    if (!copies) return diagnostics.fail(frame::named(copies.failure(), volume_descriptors_of(input_path)));
    std::optional<rebuild::ListedFolder> iso =
        rebuild::list_folder(open_iso_folder(input_path, diagnostics), folder_name, diagnostics);
    if (!iso) return diagnostics.status();
    frame::print(out, "Files from " + frame::quoted(iso->folder.path) + "\n");

    ImageFormat format(entries, *copies, input_path, iso->folder.path, request.has(foreign_folder_option));
    return rebuild::PackerRun(rebuild::packer_input(request, *start, *rebuilt_path, std::move(*iso), out), format,
                              diagnostics)
        .run();
}

}  // namespace hidden

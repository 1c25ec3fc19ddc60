// The folder's files: found, compared on worker threads, and opened again for their copy.
#include "folder_files.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "copy_buffer.hpp"
#include "errors.hpp"
#include "sectors.hpp"
#include "worker_threads.hpp"

namespace rebuild {
namespace {

// Compares files with their entries' extractions, keeping the folder of the last one open:
// files come in their folders' order.
class Comparer {
public:
    // The references are kept, not copied, so the input, function and folder must outlive the
    // comparer. compare_until makes one comparer per thread over the same three, so `extent_of` is
    // called from several threads at once.
    Comparer(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of, const ReadFolder& folder)
        : input_(input), extent_of_(extent_of), folder_(folder) {}

    void compare(FolderFile& file) {
        // Opens on the first file, on a change of folder, and again after a failed open, so that a
        // file whose folder cannot be opened gets an error of its own.
        if (!open_ || open_index_ != file.folder) {
            open_ = folder_.open(file.folder);
            open_index_ = file.folder;
        }
        const frame::Result<std::unique_ptr<frame::Input>> data =
            open_ ? open_->folder->file(file.name) : frame::failure(open_.error());
        // Set before the first failure can return, so that a file which cannot be opened is not
        // tried again by a later pass.
        file.compared = true;
        if (!data) {
            file.why = not_opened_text(data.error());
            return;
        }
        const frame::Result<bool> differs = differs_from_extraction(input_, extent_of_(file.entry), **data);
        // A failed comparison leaves `changed` false and gives a reason instead: a file of unknown
        // content is neither packed nor counted as unchanged.
        file.changed = differs && *differs;
        if (!differs) file.why = "cannot compare: " + frame::failure_text(differs.failure()) + "; not packed";
        // Asked of changed files only: under Wine each asking is a call of its own.
        if (file.changed && (*data)->links() > 1) {
            // The reason stays although `changed` is cleared, which keeps holds_an_unchanged_file
            // from taking this file for one that matches.
            file.changed = false;
            file.why = "is a hard link, not packed";
        }
        // Taken from the input just compared. FolderFileSource::open later checks the reopened
        // file against both values.
        file.size = (*data)->size();
        file.identity = (*data)->identity();
    }

private:
    const frame::Input& input_;
    const std::function<Extent(std::size_t)>& extent_of_;
    const ReadFolder& folder_;
    // A failure stands for "nothing open", so the test in compare needs no flag besides.
    frame::Result<ReadFolder::OpenFolder> open_ = frame::failure(0);  // none yet
    std::uint32_t open_index_ = 0;
};

}  // namespace

// Walks both sides in step, a chunk at a time, and stops at the first chunk that differs. Bytes
// that either side lacks are made zeros in its buffer, so one memcmp covers the ends too.
frame::Result<bool> differs_from_extraction(const frame::Input& input, Extent extent, const frame::Input& file) {
    const std::uint64_t length = extent.sectors * frame::sector_size;
    // A longer file differs by its size alone, even if its extra bytes are zeros. Past this test
    // the file ends within the extent, which the hole skipping below relies on to keep `done` from
    // passing `length`.
    if (file.size() > length) return true;
    // A part of each buffer: with files compared on several threads at once, whole
    // buffers would take several MiB, and larger reads would gain little.
    constexpr std::size_t chunk = frame::file_piece_size;
    static_assert(chunk <= frame::CopyBuffer::size, "a chunk fits the buffer");
    // Buffers of their own: files are compared on several threads at once.
    const frame::CopyBuffer extracted, held;
    // No step in the header: `done` moves by the chunk compared, or jumps over a hole first.
    for (std::uint64_t done = 0; done < length;) {
        if (extent.data_at + done >= input.size()) {
            // From here the extraction is zeros; so are the file's holes (an extractor
            // leaves such a tail as one), which are passed over unread, and all past its end.
            if (done >= file.size()) break;
            // With data_at 10000 in an input of 9000 bytes and the file's first data at 6000,
            // `done` goes from 0 to 6000 and the bytes between are not read. The max keeps `done`
            // from going back.
            done = std::max(done, file.data_from(done));
            if (done >= file.size()) break;
        }
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, length - done));
        const std::uint64_t at = extent.data_at + done;
        // For `now` 4096 with 1000 bytes of input left, `present` is 1000 and the other 3096 bytes
        // are zeroed below. The test on `at` comes first because the unsigned subtraction would
        // wrap past the end.
        const std::uint64_t present = at < input.size() ? std::min<std::uint64_t>(now, input.size() - at) : 0;
        const std::uint64_t held_now = done < file.size() ? std::min<std::uint64_t>(now, file.size() - done) : 0;
        // The buffers still hold the chunk before, so what the reads will not fill must be
        // cleared.
        std::memset(extracted.get() + present, 0, now - present);
        std::memset(held.get() + held_now, 0, now - held_now);
        if (present > 0) TRY(input.read_at(at, extracted.get(), static_cast<std::size_t>(present)));
        if (held_now > 0) TRY(file.read_at(done, held.get(), static_cast<std::size_t>(held_now)));
        if (std::memcmp(extracted.get(), held.get(), now) != 0) return true;
        done += now;
    }
    return false;
}

// `folder` must be 0 or an index within `names`. The top folder is lent without an owner, so this
// object must outlive what it returns for 0.
frame::Result<ReadFolder::OpenFolder> ReadFolder::open(std::uint32_t folder) const {
    if (folder == 0) return OpenFolder{top.get(), nullptr};
    frame::Result<std::unique_ptr<frame::InputFolder>> opened = top->folder(names[folder]);
    if (!opened) return opened.failure();
    // The plain pointer is taken before the owner is moved out of `opened`; moving a unique_ptr
    // does not move the folder it points to.
    const frame::InputFolder* held = opened->get();
    return OpenFolder{held, opened.take()};
}

std::string not_opened_text(int error) {
    if (error == frame::error_file_is_link) return "is a symbolic link, not packed";
    if (error == frame::error_not_regular_file) return "not a regular file; not packed";
    return frame::failure_text(frame::failure(error, {}, "open")) + "; not packed";
}

void add_folder_files(const std::vector<frame::FolderEntry>& listing, std::uint32_t folder,
                      const std::function<std::size_t(std::string_view)>& entry_named, const char* unnamed_why,
                      FolderFiles& files, std::vector<frame::FileIdentity>& kept) {
    for (const frame::FolderEntry& file : listing) {
        // Comes before the tests below, so that backups, links and files without an entry are
        // protected from being replaced as well.
        kept.push_back(file.identity);
        FolderFile found{folder, file.name};
        const std::size_t entry = entry_named(file.name);
        // A name ending in "~" that an entry does have is not skipped: it is packed like another
        // file.
        if (entry == FolderFile::none && is_backup_name(file.name)) continue;
        if (entry == FolderFile::none) {
            found.why = unnamed_why;
        } else if (file.kind != frame::FolderEntry::file) {
            // `entry` stays none here though the name has one, which is what makes compare_until
            // pass over the file.
            found.why = not_opened_text(file.kind == frame::FolderEntry::link ? frame::error_file_is_link
                                                                              : frame::error_not_regular_file);
        } else {
            found.entry = entry;
        }
        files.push_back(std::move(found));
    }
}

namespace {

// Compares the files not compared yet, on the workers, until a file compared is `enough`;
// returns whether one was.
bool compare_until(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of,
                   const ReadFolder& folder, FolderFiles& files, bool (*enough)(const FolderFile&)) {
    // Each index is handed out once, so no two threads touch the same file's fields, and those
    // need no lock. The deque must not grow meanwhile.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> found{false};
    const auto work = [&] {
        Comparer comparer(input, extent_of, folder);
        // `found` is tested before an index is claimed. Files other threads are already comparing
        // are finished, so a few more than needed may end up compared.
        for (std::size_t i; !found && (i = next++) < files.size();) {
            FolderFile& file = files[i];
            if (file.entry == FolderFile::none || file.compared) continue;
            comparer.compare(file);
            if (enough(file)) found = true;
        }
    };
    // Those there are, and this one, share the work.
    std::vector<std::thread> workers = frame::start_threads(frame::comparison_workers() - 1, work);
    work();
    // Must come before the return: the threads use this function's locals, and joining makes the
    // fields they wrote visible to the caller.
    for (std::thread& worker : workers) worker.join();
    return found;
}

}  // namespace

void compare_all(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of,
                 const ReadFolder& folder, FolderFiles& files) {
    // Never enough, so the work goes on to the end of the list.
    compare_until(input, extent_of, folder, files, [](const FolderFile&) { return false; });
}

bool holds_an_unchanged_file(const frame::Input& input, const std::function<Extent(std::size_t)>& extent_of,
                             const ReadFolder& folder, FolderFiles& files) {
    // An empty file is not proof: it stands for zeros, and matches any extraction made of them.
    return compare_until(input, extent_of, folder, files,
                         [](const FolderFile& file) { return file.why.empty() && !file.changed && file.size > 0; });
}

frame::Result<std::unique_ptr<frame::Input>> FolderFileSource::open() const {
    const frame::Result<ReadFolder::OpenFolder> folder = folder_.open(file_.folder);
    if (!folder) return folder.failure();
    frame::Result<std::unique_ptr<frame::Input>> file = folder->folder->file(file_.name);
    // The name may now lead to another file. Size and identity must both match, or the plan made
    // for the compared file would be filled from a different one.
    if (file && (!(*file)->identity().same_as(file_.identity) || (*file)->size() != file_.size)) {
        return frame::failure(frame::error_file_changed);
    }
    return file;
}

FolderRebuild::FolderRebuild(const frame::Input& input, RebuiltFile& rebuilt, const ReadFolder& folder,
                             FolderFiles& files, const std::function<Extent(std::size_t)>& extent_of,
                             frame::Diagnostics& diagnostics)
    : rebuilt_(rebuilt) {
    // Writes `base_` from the copying thread, so nothing may read `base_` before join().
    const auto copy_base = [this, &input] { base_ = rebuilt_.write_base(input); };
    copier_ = frame::start_threads(1, copy_base);
    // With no thread started, the copy is made here, before the comparison instead of beside it.
    if (copier_.empty()) copy_base();
    compare_all(input, extent_of, folder, files);
    for (const FolderFile& file : files) {
        if (!file.why.empty()) diagnostics.warn(frame::quoted(folder.path_of(file)), file.why);
        // `changed_` points into `sources_`, a deque because appending to it leaves earlier
        // elements where they are. The sources refer to `folder` and `files`, which must outlive
        // this object.
        if (file.changed) changed_.push_back({file.entry, &sources_.emplace_back(folder, file)});
    }
    std::sort(changed_.begin(), changed_.end(),
              [](const ChangedFile& a, const ChangedFile& b) { return a.entry < b.entry; });
}

// Needed when commit is not reached: destroying a thread that is still joinable ends the program.
FolderRebuild::~FolderRebuild() { join(); }

void FolderRebuild::join() {
    for (std::thread& thread : copier_) thread.join();
    // Lets join() be called again, as the destructor does after commit.
    copier_.clear();
}

int FolderRebuild::commit(const RebuiltOutput& output, const std::string& input_path,
                          const std::function<std::string(std::size_t)>& path_of, frame::Diagnostics& diagnostics) {
    // The copy must be complete first, or it could overwrite the pieces laid over it.
    join();
    // After a failed copy the pieces are not tried. The null source matches no changed file below,
    // so a failed read is put down to the input.
    const RebuildResult written = !base_.read || !base_.written ? RebuildResult{base_.read, base_.written, nullptr}
                                                                : rebuilt_.write_pieces(output);
    std::string source = input_path;
    for (const ChangedFile& file : changed_) {
        if (!written.read && file.data == written.source) source = path_of(file.entry);
    }
    return rebuilt_.commit(written, source, diagnostics);
}

}  // namespace rebuild

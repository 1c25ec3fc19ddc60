// Folders read on POSIX: held open, everything in them opened relative to them with
// O_NOFOLLOW, so a link is seen as a link and never read through.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor.hpp"
#include "errors.hpp"
#include "input_folder.hpp"

namespace frame {
namespace {

using posix::Descriptor;

FileIdentity identity_of(const struct stat& status) {
    return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FolderEntry::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::file;
    if (S_ISDIR(mode)) return FolderEntry::folder;
    if (S_ISLNK(mode)) return FolderEntry::link;
    return FolderEntry::other;
}

class DiskInputFolder final : public InputFolder {
public:
    explicit DiskInputFolder(Descriptor folder) : folder_(std::move(folder)) {}

    Result<std::vector<FolderEntry>> list() const override {
        // A listing of its own: readdir moves the descriptor's position, and closedir
        // closes it.
        Descriptor listed(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* folder = listed ? ::fdopendir(listed.get()) : nullptr;
        if (!folder) return failure(errno);
        listed.release();
        std::vector<FolderEntry> entries;
        errno = 0;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            FolderEntry found{name, FolderEntry::other, {}};
            struct stat status {};
            if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                found.kind = kind_of(status.st_mode);
                found.identity = identity_of(status);
            }
            entries.push_back(std::move(found));
            errno = 0;
        }
        const int error = errno;
        ::closedir(folder);
        if (error) return failure(error);
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return entries;
    }

    Result<std::unique_ptr<InputFolder>> folder(const std::string& name) const override {
        Descriptor folder(::openat(folder_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder) return std::unique_ptr<InputFolder>(std::make_unique<DiskInputFolder>(std::move(folder)));
        const int error = errno;
        struct stat status {};
        if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            return failure(error_folder_is_link);
        }
        return failure(error);
    }

    Result<std::unique_ptr<Input>> file(const std::string& name) const override {
        // Looked at before it is opened: opening a device or a FIFO may itself do something.
        struct stat status {};
        if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return failure(errno);
        if (!S_ISREG(status.st_mode)) {
            return failure(S_ISLNK(status.st_mode) ? error_file_is_link : error_not_regular_file);
        }
        // O_NONBLOCK and O_NOCTTY: whatever replaced the file meanwhile is opened harmlessly,
        // then refused as not the file that was looked at.
        Descriptor file(
            ::openat(folder_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file) return failure(errno == ELOOP ? error_file_is_link : errno);
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0) return failure(errno);
        if (!identity_of(opened).same_as(identity_of(status))) {
            return failure(S_ISREG(opened.st_mode) ? error_file_changed : error_not_regular_file);
        }
        return posix::file_input(std::move(file), opened);
    }

private:
    Descriptor folder_;
};

}  // namespace

Result<std::unique_ptr<InputFolder>> open_input_folder(const std::string& path) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return failure(errno);
    return std::unique_ptr<InputFolder>(std::make_unique<DiskInputFolder>(std::move(folder)));
}

}  // namespace frame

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

    std::vector<FolderEntry> list(int& error) const override {
        // A listing of its own: readdir moves the descriptor's position, and closedir
        // closes it.
        Descriptor listed(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* folder = listed ? ::fdopendir(listed.get()) : nullptr;
        if (!folder) {
            error = errno;
            return {};
        }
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
        error = errno;
        ::closedir(folder);
        if (error) return {};
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return entries;
    }

    std::unique_ptr<InputFolder> folder(const std::string& name, int& error) const override {
        Descriptor folder(::openat(folder_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder) return std::make_unique<DiskInputFolder>(std::move(folder));
        error = errno;
        struct stat status {};
        if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            error = error_folder_is_link;
        }
        return nullptr;
    }

    std::unique_ptr<Input> file(const std::string& name, int& error) const override {
        // Looked at before it is opened: opening a device or a FIFO may itself do something.
        struct stat status {};
        if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
            return nullptr;
        }
        if (!S_ISREG(status.st_mode)) {
            error = S_ISLNK(status.st_mode) ? error_file_is_link : error_not_regular_file;
            return nullptr;
        }
        // O_NONBLOCK and O_NOCTTY: whatever replaced the file meanwhile is opened harmlessly,
        // then refused as not the file that was looked at.
        Descriptor file(::openat(folder_.get(), name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file) {
            error = errno == ELOOP ? error_file_is_link : errno;
            return nullptr;
        }
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0) {
            error = errno;
            return nullptr;
        }
        if (!identity_of(opened).same_as(identity_of(status))) {
            error = S_ISREG(opened.st_mode) ? error_file_changed : error_not_regular_file;
            return nullptr;
        }
        return posix::file_input(std::move(file), opened, error);
    }

private:
    Descriptor folder_;
};

}  // namespace

std::unique_ptr<InputFolder> open_input_folder(const std::string& path, int& error) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        error = errno;
        return nullptr;
    }
    return std::make_unique<DiskInputFolder>(std::move(folder));
}

}  // namespace frame

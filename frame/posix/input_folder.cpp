// Folder listings on POSIX.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "input_folder.hpp"

namespace frame {

std::vector<FolderEntry> list_folder(const std::string& path, int& error) {
    DIR* folder = ::opendir(path.c_str());
    if (!folder) {
        error = errno;
        return {};
    }
    std::vector<FolderEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        FolderEntry listed{name, FolderEntry::other, {}};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, 0) == 0) {
            if (S_ISREG(status.st_mode)) listed.kind = FolderEntry::file;
            if (S_ISDIR(status.st_mode)) listed.kind = FolderEntry::folder;
            listed.identity = {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
        }
        entries.push_back(std::move(listed));
        errno = 0;
    }
    error = errno;
    ::closedir(folder);
    if (error) return {};
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace frame

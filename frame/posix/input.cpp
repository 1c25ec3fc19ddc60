// Opening the input read-only, and positional reads from it.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "descriptor.hpp"
#include "errors.hpp"

namespace frame {

static_assert(sizeof(off_t) >= 8, "positions past 2 GiB need a 64-bit off_t");

namespace posix {

int Descriptor::close() {
    if (descriptor_ < 0) return 0;
    const int result = ::close(release());
    return result == 0 || errno == EINTR ? 0 : errno;
}

std::uint64_t FileInput::links() const {
    struct stat status {};
    return ::fstat(file_.get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_nlink) : 1;
}

std::uint64_t FileInput::data_from(std::uint64_t position) const {
#ifdef SEEK_DATA
    if (!sparse_) return position;
    // The descriptor's own position moves; every read gives its own.
    const off_t data = ::lseek(file_.get(), static_cast<off_t>(position), SEEK_DATA);
    if (data >= 0) return std::min<std::uint64_t>(static_cast<std::uint64_t>(data), size_);
    if (errno == ENXIO) return size_;
#endif
    return position;  // no word from the file system: read it all
}

std::uint64_t FileInput::hole_from(std::uint64_t position) const {
#ifdef SEEK_HOLE
    if (!sparse_) return size_;
    const off_t hole = ::lseek(file_.get(), static_cast<off_t>(position), SEEK_HOLE);
    if (hole >= 0) {
        return std::min<std::uint64_t>(std::max<std::uint64_t>(static_cast<std::uint64_t>(hole), position), size_);
    }
#endif
    return size_;
}

Status FileInput::read_at(std::uint64_t position, void* destination, std::size_t count) const {
    auto* bytes = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(file_.get(), bytes + done, count - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure(errno, {}, "read");
        if (got == 0) return failure(error_input_shrank, {}, "read");
        done += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::unique_ptr<Input>> file_input(Descriptor file, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return failure(EISDIR);
    // lseek rather than st_size, so that a disc in a block device has its real size.
    const off_t end = ::lseek(file.get(), 0, SEEK_END);
    if (end < 0) return failure(errno);
    const FileIdentity identity{true, static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)};
    const bool sparse = S_ISREG(status.st_mode) &&
                        static_cast<std::uint64_t>(status.st_blocks) * 512 < static_cast<std::uint64_t>(status.st_size);
    return std::unique_ptr<Input>(
        std::make_unique<FileInput>(std::move(file), static_cast<std::uint64_t>(end), identity, sparse));
}

}  // namespace posix

Result<std::unique_ptr<Input>> open_input(const std::string& path) {
    // O_NONBLOCK: a FIFO named as the input must not hang the run in open; it is then
    // refused as a file that cannot be positioned. Reads of files and devices ignore it.
    posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) return failure(errno);
    return posix::file_input(std::move(file), status);
}

}  // namespace frame

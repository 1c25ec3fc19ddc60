// Outputs on disk. Folders are held open and files created relative to them, so the
// process's working directory never changes and a folder that could not be entered can
// never send files into another one.
#include "output.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics.hpp"
#include "sector_copy.hpp"

namespace frame {

Descriptor::~Descriptor() { close(); }

int Descriptor::close() {
    if (descriptor_ < 0) return 0;
    // release() sets the member to -1 first, so the destructor can't close the same number again
    // after the system has given it to another file.
    const int result = ::close(release());
    // An interrupted close counts as done and is not retried: on Linux the descriptor is already
    // gone by then.
    return result == 0 || errno == EINTR ? 0 : errno;
}

// A write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at byte 4
// with 6 left. An interrupted call is repeated; any other failure returns its errno, with the
// earlier bytes already written.
int write_all(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// `error` is set only on failure, so callers must test the returned descriptor and not `error`.
Descriptor create_output(int directory, const std::string& name, int& error) {
    // Truncated only once it is known not to be the input, which would be lost otherwise.
    Descriptor file(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) {
        // errno is saved before `file` goes out of scope, as closing it may change errno.
        error = errno;
        return Descriptor();
    }
    if (is_open_input(status)) {
        error = error_output_is_input;
        return Descriptor();
    }
    // Only a regular file that holds something is cut to zero; ftruncate would fail on a FIFO or a
    // terminal.
    if (S_ISREG(status.st_mode) && status.st_size != 0 && ::ftruncate(file.get(), 0) != 0) {
        error = errno;
        return Descriptor();
    }
    return file;
}

namespace {

class DiskFile final : public OutputFile {
public:
    explicit DiskFile(Descriptor file) : file_(std::move(file)) {}
    ~DiskFile() override = default;

    // Closes the file even when the copy failed, and reports the copy's error ahead of the
    // close's. The descriptor is gone afterwards, so each DiskFile can be filled only once.
    int fill(const Input& input, std::uint64_t offset, std::uint64_t sectors) override {
        const int error = copy_sectors(input, offset, sectors, file_.get());
        const int close_error = file_.close();
        return error ? error : close_error;
    }

private:
    Descriptor file_;
};

Descriptor make_and_enter(int parent, const std::string& name, int& error) {
    // An existing name is no failure here; the open below uses O_DIRECTORY, so it fails if that
    // name is not a folder.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return Descriptor();
    }
    Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) error = errno;
    return folder;
}

class DiskFolder final : public OutputFolder {
public:
    DiskFolder(std::string path, Descriptor folder)
        : OutputFolder(std::move(path)), folder_(std::move(folder)) {}

    std::unique_ptr<OutputFolder> folder(const std::string& name, int& error) override {
        Descriptor inner = make_and_enter(folder_.get(), name, error);
        if (!inner) return nullptr;
        return std::make_unique<DiskFolder>(path_of(name), std::move(inner));
    }

    std::unique_ptr<OutputFile> file(const std::string& name, int& error) override {
        Descriptor created = create_output(folder_.get(), name, error);
        if (!created) return nullptr;
        return std::make_unique<DiskFile>(std::move(created));
    }

private:
    Descriptor folder_;
};

}  // namespace

// AT_FDCWD resolves a relative path against the working directory. Only the last folder of the
// path is made: a missing parent gives null with ENOENT.
std::unique_ptr<OutputFolder> open_output_folder(const std::string& path, int& error) {
    Descriptor folder = make_and_enter(AT_FDCWD, path, error);
    if (!folder) return nullptr;
    return std::make_unique<DiskFolder>(path, std::move(folder));
}

}  // namespace frame

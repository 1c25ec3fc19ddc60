// Opening the input read-only, and positional reads from a file or from memory.
#include "input.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Archives and disc images pass 4 GiB: positions must not be cut to 32 bits.
static_assert(sizeof(off_t) >= 8, "off_t is narrower than 64 bits: build with _FILE_OFFSET_BITS=64");

namespace frame {
namespace {

// The file being read, so that no output of the same run can truncate it.
struct stat open_input_file {};
bool input_is_open = false;

class FileInput final : public Input {
public:
    FileInput(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~FileInput() override { ::close(descriptor_); }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    std::uint64_t size() const override { return size_; }
    int descriptor() const override { return descriptor_; }

    std::size_t read_at(std::uint64_t position, void* destination,
                        std::size_t count) const override {
        auto* bytes = static_cast<char*>(destination);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(descriptor_, bytes + done, count - done,
                                        static_cast<off_t>(position + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // end of file or a read error: the input ends here
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int descriptor_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<Input> open_input(const std::string& path, int& error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        error = EISDIR;
        return nullptr;
    }
    open_input_file = status;
    input_is_open = true;
    // lseek rather than st_size, so that a disc in a block device has its real size.
    const off_t end = ::lseek(descriptor, 0, SEEK_END);
    if (end < 0) {
        error = errno;
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<FileInput>(descriptor, static_cast<std::uint64_t>(end));
}

bool is_open_input(const struct stat& file) {
    return input_is_open && file.st_dev == open_input_file.st_dev &&
           file.st_ino == open_input_file.st_ino;
}

std::size_t MemoryInput::read_at(std::uint64_t position, void* destination,
                                 std::size_t count) const {
    if (position >= bytes_.size()) return 0;
    const std::size_t available = bytes_.size() - static_cast<std::size_t>(position);
    const std::size_t n = count < available ? count : available;
    std::memcpy(destination, bytes_.data() + position, n);
    return n;
}

}  // namespace frame

// Sector copy: in the kernel where it can, through one large buffer where it cannot.
#include "sector_copy.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

#include "output.hpp"

namespace frame {
namespace {

constexpr std::size_t transfer_size = 1024 * 1024;

// Copies inside the kernel. Returns the bytes copied; `error` is set on a failure other
// than "not possible between these two files", which leaves the rest to the caller.
std::uint64_t kernel_copy(int input, std::uint64_t offset, std::uint64_t length, int output,
                          int& error) {
    std::uint64_t done = 0;
    while (done < length) {
        auto from = static_cast<loff_t>(offset + done);
        const std::uint64_t left = length - done;
        const ssize_t copied = ::copy_file_range(input, &from, output, nullptr,
                                                 left < transfer_size ? left : transfer_size, 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0) {
            const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                                     errno == EOPNOTSUPP || errno == EBADF;
            if (!unsupported) error = errno;
            break;
        }
        if (copied == 0) break;  // the input ended early
        done += static_cast<std::uint64_t>(copied);
    }
    return done;
}

// Copies through a buffer; returns the bytes copied, stopping early where the input does.
std::uint64_t buffered_copy(const Input& input, std::uint64_t offset, std::uint64_t length,
                            int output, int& error) {
    static const std::unique_ptr<char[]> buffer(new char[transfer_size]);
    std::uint64_t done = 0;
    while (done < length && !error) {
        const std::uint64_t left = length - done;
        const std::size_t want = left < transfer_size ? static_cast<std::size_t>(left) : transfer_size;
        const std::size_t got = input.read_at(offset + done, buffer.get(), want);
        if (got == 0) break;
        error = write_all(output, buffer.get(), got);
        if (!error) done += got;
    }
    return done;
}

}  // namespace

int copy_sectors(const Input& input, std::uint64_t offset, std::uint64_t sectors, int output) {
    const std::uint64_t length = sectors * sector_size;
    const std::uint64_t available =
        offset < input.size() ? std::min(length, input.size() - offset) : 0;
    int error = 0;
    std::uint64_t done = 0;
    if (input.descriptor() >= 0) done = kernel_copy(input.descriptor(), offset, available, output, error);
    if (!error && done < available) {
        done += buffered_copy(input, offset + done, available - done, output, error);
    }
    if (error) return error;
    // The output is fresh and empty, so extending it makes the rest zeros.
    if (done < length && ::ftruncate(output, static_cast<off_t>(length)) != 0) return errno;
    return 0;
}

}  // namespace frame

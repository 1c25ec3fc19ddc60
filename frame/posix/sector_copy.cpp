// The copy of input bytes into an output: in the kernel where it can, through one large
// buffer where it cannot.
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "copy_buffer.hpp"
#include "descriptor.hpp"

namespace frame::posix {
namespace {

constexpr std::size_t transfer_size = CopyBuffer::size;

// Copies inside the kernel where the system can; returns the bytes copied. Any failure
// stops it and leaves the rest to the buffered copy, which tells a failed read from a
// failed write.
std::uint64_t kernel_copy(const Input& input, std::uint64_t offset, std::uint64_t length, int output,
                          std::uint64_t at) {
#ifdef __linux__
    const auto* file = dynamic_cast<const FileInput*>(&input);
    if (!file) return 0;
    std::uint64_t done = 0;
    while (done < length) {
        auto from = static_cast<loff_t>(offset + done);
        auto to = static_cast<loff_t>(at + done);
        const std::uint64_t left = length - done;
        const ssize_t copied =
            ::copy_file_range(file->descriptor(), &from, output, &to, left < transfer_size ? left : transfer_size, 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied <= 0) break;
        done += static_cast<std::uint64_t>(copied);
    }
    return done;
#else
    (void)input, (void)offset, (void)length, (void)output, (void)at;
    return 0;
#endif
}

// Copies through a buffer; returns the bytes copied, stopping at the first failure.
std::uint64_t buffered_copy(const Input& input, std::uint64_t offset, std::uint64_t length, int output,
                            std::uint64_t at, FillResult& result) {
    const CopyBuffer buffer;
    std::uint64_t done = 0;
    while (done < length) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, transfer_size));
        if (!(result.read = input.read_at(offset + done, buffer.get(), want))) break;
        if (!(result.written = status_of(write_all_at(output, at + done, buffer.get(), want), {}, "write"))) break;
        done += want;
    }
    return done;
}

}  // namespace

int write_all_at(int descriptor, std::uint64_t position, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::pwrite(descriptor, bytes, count, static_cast<off_t>(position));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes += written;
        position += static_cast<std::uint64_t>(written);
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

FillResult copy_bytes(const Input& input, std::uint64_t offset, std::uint64_t length, int output, std::uint64_t at) {
    const std::uint64_t available = offset < input.size() ? std::min(length, input.size() - offset) : 0;
    const std::uint64_t end = offset + available;
    FillResult result;
    struct stat status {};
    // Past the output's end, the input's holes stay holes: only its data is copied, and what
    // is not written reads as zeros. (Over bytes written already, holes must be written out.)
    const bool has_holes = input.data_from(offset) != offset || input.hole_from(offset) < end;
    const bool keep_holes =
        has_holes && ::fstat(output, &status) == 0 && static_cast<std::uint64_t>(status.st_size) <= at;
    std::uint64_t done = 0;  // of `available`, copied or passed over as a hole
    while (done < available && result.read && result.written) {
        const std::uint64_t from = keep_holes ? std::min(input.data_from(offset + done), end) : offset + done;
        if (from >= end) {
            done = available;
            break;
        }
        std::uint64_t to = keep_holes ? std::min(input.hole_from(from), end) : end;
        if (to <= from) to = end;  // a file changing under the run: copy the rest plainly
        std::uint64_t copied = kernel_copy(input, from, to - from, output, at + (from - offset));
        if (copied < to - from) {
            copied +=
                buffered_copy(input, from + copied, to - from - copied, output, at + (from - offset) + copied, result);
        }
        done = from + copied - offset;
    }
    if (!result.written || (done == length && !keep_holes)) return result;
    // The rest (past the input's end, after a failed read, or after a hole) is zeros: where
    // it lies past the file's end, extending the file leaves them as a hole.
    if (::fstat(output, &status) != 0) {
        result.written = failure(errno, {}, "write");
    } else if (static_cast<std::uint64_t>(status.st_size) < at + length &&
               ::ftruncate(output, static_cast<off_t>(at + length)) != 0) {
        result.written = failure(errno, {}, "write");
    }
    return result;
}

}  // namespace frame::posix

// The copy of input bytes into an output on Windows: through one large buffer, with
// positional writes, and a zero tail left as a sparse region.
#include <algorithm>
#include <cerrno>

#include "copy_buffer.hpp"
#include "system.hpp"

#include <winioctl.h>  // after windows.h, which it builds on

namespace frame::windows {
namespace {

constexpr std::size_t transfer_size = CopyBuffer::size;
// NTFS frees the clusters of a sparse file in units of 64 KiB: a shorter run of zeros is
// simply written as part of the file's size.
constexpr std::uint64_t smallest_sparse_run = 64 * 1024;

}  // namespace

int write_at(HANDLE file, std::uint64_t position, const char* bytes, std::size_t count) {
    while (count > 0) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(position);
        const ULONG want = static_cast<ULONG>(std::min<std::size_t>(count, 1u << 30));
        IO_STATUS_BLOCK io{};
        const NTSTATUS status =
            ::NtWriteFile(file, nullptr, nullptr, nullptr, &io, const_cast<char*>(bytes), want, &at, nullptr);
        if (!NT_SUCCESS(status)) return error_from_status(status);
        const std::size_t written = io.Information;
        if (written == 0) return EIO;
        bytes += written;
        count -= written;
        position += written;
    }
    return 0;
}

FillResult copy_bytes(const Input& input, std::uint64_t offset, std::uint64_t length, HANDLE output, std::uint64_t at) {
    const CopyBuffer buffer;
    const std::uint64_t available = offset < input.size() ? std::min(length, input.size() - offset) : 0;
    FillResult result;
    std::uint64_t done = 0;
    while (done < available) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(available - done, transfer_size));
        if (!(result.read = input.read_at(offset + done, buffer.get(), want))) break;
        if (!(result.written = status_of(write_at(output, at + done, buffer.get(), want), {}, "write"))) return result;
        done += want;
    }
    LARGE_INTEGER size{};
    if (done == length) return result;
    if (!::GetFileSizeEx(output, &size)) {
        result.written = failure(last_error(), {}, "write");
        return result;
    }
    const std::uint64_t end = at + length;
    if (static_cast<std::uint64_t>(size.QuadPart) >= end) return result;
    // The rest (past the input's end, or after a failed read) is zeros, past the file's end.
    // The file is marked sparse, where the file system can, so that extending it allocates
    // nothing; where it cannot, it is extended all the same and reads as zeros.
    if (end - std::max<std::uint64_t>(at + done, static_cast<std::uint64_t>(size.QuadPart)) >= smallest_sparse_run) {
        DWORD ignored = 0;
        ::DeviceIoControl(output, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    }
    FILE_END_OF_FILE_INFO new_end{};
    new_end.EndOfFile.QuadPart = static_cast<LONGLONG>(end);
    if (!::SetFileInformationByHandle(output, FileEndOfFileInfo, &new_end, sizeof new_end)) {
        result.written = failure(last_error(), {}, "write");
    }
    return result;
}

}  // namespace frame::windows

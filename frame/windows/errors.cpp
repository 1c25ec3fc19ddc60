// Windows error values: the system's codes as errno values where one means the same.
#include <cerrno>
#include <cstring>

#include "errors.hpp"
#include "system.hpp"

namespace frame {
namespace windows {

int error_from_code(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:  // a name Windows cannot hold names no file
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return error_open_elsewhere;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_IO_DEVICE:
            return EIO;
        default:
            return windows_error_base + static_cast<int>(code);
    }
}

int error_from_status(NTSTATUS status) {
    // Told apart here: the system's code for it is "access denied".
    if (status == STATUS_FILE_IS_A_DIRECTORY) return EISDIR;
    // A file removed while another program holds it open keeps its name until it is
    // closed: "access denied" too, for the system.
    if (status == STATUS_DELETE_PENDING) return error_open_elsewhere;
    return error_from_code(::RtlNtStatusToDosError(status));
}

int denied_or_read_only(int error, HANDLE on_volume) {
    DWORD flags = 0;
    if (error == EACCES &&
        ::GetVolumeInformationByHandleW(on_volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
        (flags & FILE_READ_ONLY_VOLUME)) {
        return EROFS;
    }
    return error;
}

int denied_or_read_only(int error, const std::wstring& path) {
    if (error != EACCES) return error;
    std::wstring root(path.size() + 2, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return error;
    const Handle volume(::CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return volume ? denied_or_read_only(error, volume.get()) : error;
}

}  // namespace windows

std::string system_error_text(int error) {
    if (error < windows::windows_error_base) return std::strerror(error);
    const DWORD code = static_cast<DWORD>(error - windows::windows_error_base);
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? windows::utf8(std::wstring_view(text, length)) : "";
    ::LocalFree(text);
    // The system's texts end in a full stop and a line end; ours end without either.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

// NTFS reports a user's full quota as a full disk: both are ENOSPC here.
bool is_out_of_space(int error) { return error == ENOSPC; }

}  // namespace frame

// Windows error values: the system's codes as errno values where one means the same.
#include <cerrno>
#include <cstring>

#include "errors.hpp"
#include "system.hpp"

namespace frame {
namespace windows {

namespace {

// The system's codes that mean what an errno value does, each errno value's own code first:
// its text is what a Windows user reads for it (system_error_text). Read both ways, so that
// each fact is written once.
struct CodeMeaning {
    DWORD code;
    int error;
};

constexpr CodeMeaning code_meanings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},  // a name Windows cannot hold names no file
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, error_open_elsewhere},
    {ERROR_LOCK_VIOLATION, error_open_elsewhere},
    {ERROR_USER_MAPPED_FILE, error_open_elsewhere},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_CRC, EIO},
    {ERROR_READ_FAULT, EIO},
    {ERROR_WRITE_FAULT, EIO},
};

// The system's own text of `code`, without the full stop and line end it ends in; empty
// where it has none.
std::string code_text(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? utf8(std::wstring_view(text, length)) : "";
    ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

int error_from_code(DWORD code) {
    for (const CodeMeaning& meaning : code_meanings) {
        if (meaning.code == code) return meaning.error;
    }
    return windows_error_base + static_cast<int>(code);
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

// In Windows' own words: the text of the system's code for the value (the one Windows
// gives where the value came from it), or of the code itself. A folder where a file was
// asked for has no code of its own ("access denied", for the system): it is said plainly.
std::string system_error_text(int error) {
    if (error == EISDIR) return "is a folder";
    DWORD code = 0;
    if (error >= windows::windows_error_base) {
        code = static_cast<DWORD>(error - windows::windows_error_base);
    } else {
        for (const windows::CodeMeaning& meaning : windows::code_meanings) {
            if (meaning.error == error) {
                code = meaning.code;
                break;
            }
        }
        if (code == 0) return std::strerror(error);
    }
    const std::string text = windows::code_text(code);
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

// NTFS reports a user's full quota as a full disk: both are ENOSPC here.
bool is_out_of_space(int error) { return error == ENOSPC; }

}  // namespace frame

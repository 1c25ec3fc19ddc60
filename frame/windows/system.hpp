// What the Windows files of the platform layer share: the system headers, handles, text
// conversions, error values and the input file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The NT status values come from ntstatus.h, not from windows.h.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <winternl.h>

#include "input.hpp"
#include "output.hpp"

// Reads and writes at a position with no event and no completion value: ReadFile and
// WriteFile given an OVERLAPPED pass it on as a completion value, and Wine then asks its
// server, once for every read or write, whether the file has a completion port.
// winternl.h declares neither.
extern "C" {
NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apc_context, PIO_STATUS_BLOCK io,
                          PVOID buffer, ULONG length, PLARGE_INTEGER offset, PULONG key);
NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apc_context, PIO_STATUS_BLOCK io,
                           PVOID buffer, ULONG length, PLARGE_INTEGER offset, PULONG key);
}

namespace frame::windows {

// An open handle, closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : handle_(other.release()) {}
    Handle& operator=(Handle&&) = delete;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes now; returns 0 or the error of a failed close.
    int close();

private:
    HANDLE handle_;
};

// Error values on Windows: the system's codes that mean what an errno value means become
// that errno value, so that messages read the same on every system ("No such file or
// directory"); every other code is kept, as windows_error_base + code, and shown in the
// system's own words.
constexpr int windows_error_base = 1 << 20;
int error_from_code(DWORD code);
int error_from_status(NTSTATUS status);
inline int last_error() { return error_from_code(::GetLastError()); }
// A write or a create refused as "access denied" (EACCES) on a read-only volume (a disc, a
// write-protected card) is EROFS: the system gives one code for both. `on_volume` is a
// handle to a file or folder of the volume, or `path` a path on it.
int denied_or_read_only(int error, HANDLE on_volume);
int denied_or_read_only(int error, const std::wstring& path);

// A path or name of the frame's (UTF-8: the user's from the UTF-16 command line, or an
// input's, which the Windows name rule lets through only as UTF-8), for the system's wide
// calls. Fails with EILSEQ on bytes that are not UTF-8.
Result<std::wstring> wide_path(std::string_view path);
// A path the user gave, as the system is handed it: absolute, in the form that lifts the
// limit of 260 characters ("\\?\C:\...", "\\?\UNC\server\share\..."), made as Windows
// makes a path absolute (from the working folder, "/" as "\", "." and ".." elements
// resolved, the dots and spaces that end an element dropped). A path already in that form,
// or naming a device ("\\.\..."), is kept as written; the empty path stays empty.
// Messages show the user's own path, never this one.
Result<std::wstring> system_path(std::string_view path);
// UTF-16 from the system, as UTF-8 for the frame.
std::string utf8(std::wstring_view text);

// Which file `file` is: volume serial number and file index.
FileIdentity identity_of(HANDLE file);
FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information);

// The attributes and identity of `file`, opened from a folder of `volume` without following
// a link (and so on that volume), or the system's status. Not GetFileInformationByHandle,
// which asks for the volume's serial number too: under Wine a round trip to its mount
// manager, for each of thousands of files.
NTSTATUS attributes_in_folder(HANDLE file, std::uint64_t volume, DWORD& attributes, FileIdentity& identity);

// Others may go on reading, writing or renaming what a tool opens, as on POSIX.
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens or creates `name` inside `folder` (NtCreateFile with a root folder, the system's
// openat); returns the system's status.
NTSTATUS open_in(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
                 HANDLE& opened);

// Whether what sits at `name` in `folder` is a link (a reparse point), not following it.
bool is_link(HANDLE folder, const std::wstring& name);

// The input over an open `file` with those `attributes`, which is `identity`: refused
// (EISDIR, ESPIPE) unless it is a file on a disk.
Result<std::unique_ptr<Input>> file_input(Handle file, DWORD attributes, const FileIdentity& identity);

// The input as a file.
class FileInput final : public Input {
public:
    FileInput(Handle file, std::uint64_t size, FileIdentity identity)
        : file_(std::move(file)), size_(size), identity_(identity) {}

    std::uint64_t size() const override { return size_; }
    Status read_at(std::uint64_t position, void* destination, std::size_t count) const override;
    FileIdentity identity() const override { return identity_; }
    std::uint64_t links() const override;

private:
    Handle file_;
    std::uint64_t size_;
    FileIdentity identity_;
};

// Writes all `count` bytes at byte `position` of `file`; returns 0 or the error.
int write_at(HANDLE file, std::uint64_t position, const char* bytes, std::size_t count);

// Writes `length` bytes of `input` from `offset` into `output` at byte `at`. What lies past
// the input's end (or after a failed read) is not written: past the file's end it reads as
// zeros, the file extended over it.
FillResult copy_bytes(const Input& input, std::uint64_t offset, std::uint64_t length, HANDLE output, std::uint64_t at);

}  // namespace frame::windows

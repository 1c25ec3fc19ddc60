// Opening the input read-only, positional reads from it, and opening files inside a held
// folder, on Windows.
#include <algorithm>
#include <cerrno>

#include "errors.hpp"
#include "system.hpp"

namespace frame {
namespace windows {

// An empty handle closes as success. Otherwise release() gives up ownership before CloseHandle
// runs, so a close that fails is not left here to be tried a second time.
int Handle::close() {
    if (!*this) return 0;
    return ::CloseHandle(release()) ? 0 : last_error();
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
    // The index is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
    // undefined: high 1 and low 2 give 0x100000002.
    return {true, information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

FileIdentity identity_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    // A failed query gives a default identity instead of an error; open_output_folder tests its
    // `known` for this.
    if (!::GetFileInformationByHandle(file, &information)) return {};
    return identity_of(information);
}

// The caller supplies the volume of the folder it holds, which saves asking for it again. That
// holds only for a file opened in that folder without following a link. Both outputs are set
// together, after both queries succeed, and are left as they were on failure.
NTSTATUS attributes_in_folder(HANDLE file, std::uint64_t volume, DWORD& attributes, FileIdentity& identity) {
    FILE_BASIC_INFORMATION basic{};
    FILE_INTERNAL_INFORMATION index{};
    IO_STATUS_BLOCK io{};
    NTSTATUS status = ::NtQueryInformationFile(file, &io, &basic, sizeof basic, FileBasicInformation);
    if (NT_SUCCESS(status)) status = ::NtQueryInformationFile(file, &io, &index, sizeof index, FileInternalInformation);
    if (!NT_SUCCESS(status)) return status;
    attributes = basic.FileAttributes;
    identity = {true, volume, static_cast<std::uint64_t>(index.IndexNumber.QuadPart)};
    return status;
}

std::uint64_t FileInput::links() const {
    // The standard information, and not GetFileInformationByHandle, which asks for the
    // volume's serial number too (under Wine a round trip to its mount manager).
    FILE_STANDARD_INFORMATION standard{};
    IO_STATUS_BLOCK io{};
    const NTSTATUS queried =
        ::NtQueryInformationFile(file_.get(), &io, &standard, sizeof standard, FileStandardInformation);
    // Where the query fails, the file counts as having a single name.
    return NT_SUCCESS(queried) ? standard.NumberOfLinks : 1;
}

// Fills the whole of `count` or fails: a short read only moves `done` on and the loop asks for the
// rest. After a failure the destination may hold part of the bytes. A count of 0 succeeds without
// a read.
Status FileInput::read_at(std::uint64_t position, void* destination, std::size_t count) const {
    auto* bytes = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        // The position goes with each read, so reads past 4 GiB need no seek.
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(position + done);
        // The call's length is a 32-bit ULONG, so one read asks for at most 1 GiB: 2.5 GiB takes
        // reads of 1, 1 and 0.5 GiB when none comes back short.
        const ULONG want = static_cast<ULONG>(std::min<std::size_t>(count - done, 1u << 30));
        IO_STATUS_BLOCK io{};
        const NTSTATUS status =
            ::NtReadFile(file_.get(), nullptr, nullptr, nullptr, &io, bytes + done, want, &at, nullptr);
        if (status == STATUS_END_OF_FILE) return failure(error_input_shrank, {}, "read");
        if (!NT_SUCCESS(status)) return failure(error_from_status(status), {}, "read");
        const std::size_t got = io.Information;
        // A successful read of nothing would otherwise repeat forever.
        if (got == 0) return failure(error_input_shrank, {}, "read");
        done += got;
    }
    return {};
}

// Owns `file` from here on, whether it becomes the input or is refused. The size is taken once and
// passed to FileInput. Anything but a disk file gives ESPIPE, which DiskInputFolder::file turns
// into its own error.
Result<std::unique_ptr<Input>> file_input(Handle file, DWORD attributes, const FileIdentity& identity) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure(EISDIR);
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) return failure(ESPIPE);
    return std::make_unique<FileInput>(std::move(file), static_cast<std::uint64_t>(size.QuadPart), identity);
}

NTSTATUS open_in(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
                 HANDLE& opened) {
    // UNICODE_STRING counts bytes in 16 bits: 32767 characters make 65534, which fits, while 32768
    // would make 65536 and wrap to 0.
    if (name.size() > 32767) return STATUS_NAME_TOO_LONG;
    UNICODE_STRING object{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                          static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<wchar_t*>(name.data())};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    opened = nullptr;
    // Synchronous handles need the SYNCHRONIZE right, so it is added to whatever the caller asks
    // for. On success the caller owns `opened` and must wrap it in a Handle.
    return ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share_all,
                          disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

// Opens the name with no demand for a file or a folder, so links to either are found. Callers use
// it to explain an open that failed; when this open fails too, the answer is false and their first
// error stands.
bool is_link(HANDLE folder, const std::wstring& name) {
    HANDLE found = nullptr;
    if (!NT_SUCCESS(open_in(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT, found))) {
        return false;
    }
    const Handle link(found);
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(link.get(), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace windows

// Unlike the opens inside a held folder, this one follows a link at the path, as
// FILE_FLAG_OPEN_REPARSE_POINT is not given.
Result<std::unique_ptr<Input>> open_input(const std::string& path) {
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide) return failure(wide.error());
    // Backup semantics open a folder too, so that it can be refused as one.
    windows::Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, windows::share_all, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.get(), &information)) return failure(windows::last_error());
    return windows::file_input(std::move(file), information.dwFileAttributes, windows::identity_of(information));
}

}  // namespace frame

// Folders read on Windows: held open, everything in them opened relative to them
// (NtCreateFile with a root folder) without following a link (FILE_OPEN_REPARSE_POINT),
// so a link is seen as a link and never read through.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "errors.hpp"
#include "input_folder.hpp"
#include "system.hpp"

namespace frame {
namespace {

using windows::Handle;

// FILE_LIST_DIRECTORY is for list(), FILE_READ_ATTRIBUTES for the information queries; nothing
// here allows adding or deleting.
constexpr ACCESS_MASK folder_access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// The link test comes first because a junction has the directory bit as well: 0x410 (0x400 reparse
// point, 0x10 directory) must give link, or it would pass for a plain folder.
FolderEntry::Kind kind_of(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderEntry::link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FolderEntry::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FolderEntry::other;
    return FolderEntry::file;
}

// Names are looked up from the held handle, not from a path. The volume is read once for the top
// folder and handed down to each inner one, which is sound because links are refused and so no
// inner folder lies on another volume.
class DiskInputFolder final : public InputFolder {
public:
    DiskInputFolder(Handle folder, std::uint64_t volume) : folder_(std::move(folder)), volume_(volume) {}

    Result<std::vector<FolderEntry>> list() const override {
        // The folder's entries with their attributes and file ids, in one query per buffer
        // rather than one per file: each query is a round trip under Wine.
        std::vector<FolderEntry> entries;
        // LONGLONG elements give the entries the 8-byte alignment they need; 64 KiB is 8192 of
        // them.
        std::vector<LONGLONG> buffer(64 * 1024 / sizeof(LONGLONG));
        // The first query restarts the listing, so list() can be called again on the same handle;
        // the later ones carry on where the last buffer ended.
        for (FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;; query = FileIdBothDirectoryInfo) {
            if (!::GetFileInformationByHandleEx(folder_.get(), query, buffer.data(),
                                                static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
                const DWORD code = ::GetLastError();
                // The normal end of the listing arrives as an error code. Any other code fails the
                // whole call, and the entries gathered so far are dropped.
                if (code == ERROR_NO_MORE_FILES) break;
                return failure(windows::error_from_code(code));
            }
            const char* at = reinterpret_cast<const char*>(buffer.data());
            for (;;) {
                const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
                // The name has no terminator and its length is in bytes: 10 bytes are 5
                // characters.
                const std::wstring name(found->FileName, found->FileNameLength / sizeof(wchar_t));
                if (name != L"." && name != L"..") {
                    entries.push_back({windows::utf8(name),
                                       kind_of(found->FileAttributes),
                                       {true, volume_, static_cast<std::uint64_t>(found->FileId.QuadPart)}});
                }
                // The offset is in bytes from this entry, not from the start of the buffer, and 0
                // marks the buffer's last entry.
                if (found->NextEntryOffset == 0) break;
                at += found->NextEntryOffset;
            }
        }
        // Orders by the bytes of the UTF-8 names, so the result does not depend on the file
        // system's own order; "B" comes before "a".
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return entries;
    }

    Result<std::unique_ptr<InputFolder>> folder(const std::string& name) const override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        HANDLE opened = nullptr;
        const NTSTATUS status = windows::open_in(folder_.get(), *wide, folder_access, FILE_OPEN,
                                                 FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
        // INVALID_HANDLE_VALUE stands for a failed open, so that the test below sees an empty
        // Handle.
        Handle folder(NT_SUCCESS(status) ? opened : INVALID_HANDLE_VALUE);
        if (!folder) {
            // A link to a file fails the demand for a directory, so the name is looked at again to
            // report it as a link rather than with the system's error.
            return failure(windows::is_link(folder_.get(), *wide) ? error_folder_is_link
                                                                  : windows::error_from_status(status));
        }
        BY_HANDLE_FILE_INFORMATION information{};
        if (!::GetFileInformationByHandle(folder.get(), &information)) return failure(windows::last_error());
        // A link to a folder, or a junction, opened as itself.
        if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return failure(error_folder_is_link);
        return std::make_unique<DiskInputFolder>(std::move(folder), volume_);
    }

    Result<std::unique_ptr<Input>> file(const std::string& name) const override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        HANDLE opened = nullptr;
        const NTSTATUS status = windows::open_in(folder_.get(), *wide, GENERIC_READ, FILE_OPEN,
                                                 FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
        Handle file(NT_SUCCESS(status) ? opened : INVALID_HANDLE_VALUE);
        if (!file) {
            // FILE_NON_DIRECTORY_FILE makes the open itself fail on a folder, which is reported
            // here as not a regular file.
            return failure(status == STATUS_FILE_IS_A_DIRECTORY ? error_not_regular_file
                                                                : windows::error_from_status(status));
        }
        DWORD attributes = 0;
        FileIdentity identity;
        const NTSTATUS queried = windows::attributes_in_folder(file.get(), volume_, attributes, identity);
        if (!NT_SUCCESS(queried)) return failure(windows::error_from_status(queried));
        // Must come before file_input, which does not look at this bit and would take the link
        // itself for an ordinary file.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return failure(error_file_is_link);
        Result<std::unique_ptr<Input>> input = windows::file_input(std::move(file), attributes, identity);
        if (!input && input.error() == ESPIPE) return failure(error_not_regular_file);
        return input;
    }

private:
    Handle folder_;
    std::uint64_t volume_;
};

}  // namespace

// Only this top path may lead through a link, since it is opened without the reparse point flag;
// everything below it goes through DiskInputFolder, which refuses links.
Result<std::unique_ptr<InputFolder>> open_input_folder(const std::string& path) {
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide) return failure(wide.error());
    // An empty path means the working directory.
    Handle folder(::CreateFileW(wide->empty() ? L"." : wide->c_str(), folder_access, windows::share_all, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!folder || !::GetFileInformationByHandle(folder.get(), &information)) return failure(windows::last_error());
    // Backup semantics let CreateFileW open a folder but do not demand one, so a plain file gets
    // this far.
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return failure(ENOTDIR);
    // The same serial number that identity_of uses, so identities from this folder can be compared
    // with those of files opened by path.
    return std::make_unique<DiskInputFolder>(std::move(folder), information.dwVolumeSerialNumber);
}

}  // namespace frame

// Folder listings on Windows.
#include <algorithm>

#include "input_folder.hpp"
#include "system.hpp"

namespace frame {

std::vector<FolderEntry> list_folder(const std::string& path, int& error) {
    std::wstring folder;
    if (!windows::wide_path(path, folder, error)) return {};
    if (folder.empty()) folder = L".";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        error = windows::last_error();
        return {};
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry listed{windows::utf8(name), FolderEntry::other, {}};
        // Through a link, to what it leads to.
        const windows::Handle entry(::CreateFileW((folder + L"\\" + name).c_str(), FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION information{};
        if (entry && ::GetFileInformationByHandle(entry.get(), &information)) {
            const bool is_folder = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool is_device = ::GetFileType(entry.get()) != FILE_TYPE_DISK;
            listed.kind = is_folder ? FolderEntry::folder : is_device ? FolderEntry::other : FolderEntry::file;
            listed.identity = windows::identity_of(entry.get());
        }
        entries.push_back(std::move(listed));
    } while (::FindNextFileW(search, &found));
    const DWORD end = ::GetLastError();
    ::FindClose(search);
    if (end != ERROR_NO_MORE_FILES) {
        error = windows::error_from_code(end);
        return {};
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace frame

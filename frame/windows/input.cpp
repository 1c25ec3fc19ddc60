// Opening the input read-only, and positional reads from it, on Windows.
#include <algorithm>
#include <cerrno>

#include "errors.hpp"
#include "system.hpp"

namespace frame {
namespace windows {

int Handle::close() {
    if (!*this) return 0;
    return ::CloseHandle(release()) ? 0 : last_error();
}

FileIdentity identity_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information)) return {};
    return {true, information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

int FileInput::read_at(std::uint64_t position, void* destination, std::size_t count) const {
    auto* bytes = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        // The position goes with each read, so reads past 4 GiB need no seek.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position + done);
        at.OffsetHigh = static_cast<DWORD>((position + done) >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file_.get(), bytes + done, want, &got, &at)) {
            const DWORD code = ::GetLastError();
            return code == ERROR_HANDLE_EOF ? error_input_shrank : error_from_code(code);
        }
        if (got == 0) return error_input_shrank;
        done += got;
    }
    return 0;
}

}  // namespace windows

std::unique_ptr<Input> open_input(const std::string& path, int& error) {
    std::wstring wide;
    if (!windows::wide_path(path, wide, error)) return nullptr;
    // Others may go on reading, writing or renaming it, as on POSIX; backup semantics
    // open a folder too, so that it can be refused as one.
    windows::Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.get(), &information)) {
        error = windows::last_error();
        return nullptr;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = EISDIR;
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
        error = ESPIPE;
        return nullptr;
    }
    const FileIdentity identity = windows::identity_of(file.get());
    return std::make_unique<windows::FileInput>(std::move(file), static_cast<std::uint64_t>(size.QuadPart),
                                                identity);
}

}  // namespace frame

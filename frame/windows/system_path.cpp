// The paths the user gives, made absolute for the system in the form without the limit of
// 260 characters.
#include <cerrno>

#include "system.hpp"

namespace frame::windows {

Result<std::wstring> system_path(std::string_view path) {
    Result<std::wstring> wide = wide_path(path);
    if (!wide || wide->empty()) return wide;
    std::wstring& given = *wide;
    for (wchar_t& c : given) {
        if (c == L'/') c = L'\\';
    }
    // Already absolute in the system's own form: "\\?\" (Win32 paths of any length) or
    // "\\.\" (devices), taken as they are.
    if (given.rfind(L"\\\\?\\", 0) == 0 || given.rfind(L"\\\\.\\", 0) == 0) return wide;
    std::wstring full(given.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return failure(last_error());
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);  // the size it needs, with its final zero
    }
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device name ("nul", "con")
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace frame::windows

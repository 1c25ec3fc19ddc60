// The file name rule on Windows.
#include "file_name.hpp"

#include <algorithm>

#include "system.hpp"

namespace frame {

const char* unsafe_file_name(std::string_view name) { return unsafe_windows_name(name); }

std::string file_name_key(std::string_view name) {
    // ASCII has only a to z in other capitals, in the invariant locale as anywhere: a name of
    // ASCII alone (most) is keyed here, without its wide form and the system's mapping, which
    // under Wine cost some microseconds a name, and a run keys thousands.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string key(name);
        for (char& c : key) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return key;
    }
    // A name the rule lets through is UTF-8, so it has a wide form.
    const Result<std::wstring> wide = windows::wide_path(name);
    if (!wide || wide->empty()) return std::string(name);
    // Capitals of the invariant locale, as the system compares names without case.
    const int length = static_cast<int>(wide->size());
    std::wstring upper(wide->size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide->data(), length, upper.data(), length, nullptr,
                        nullptr, 0) != length) {
        return std::string(name);
    }
    return windows::utf8(upper);
}

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string absolute_path(std::string_view path) {
    const Result<std::wstring> full = windows::system_path(path);
    return full ? windows::utf8(*full) : std::string(path);
}

std::string joined_path(const std::string& folder, const std::string& name) { return folder + '\\' + name; }

const char* unsafe_top_folder(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of("/\\") + 1);
    if (name.size() == path.size() && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);  // "C:data"
    if (name.empty() || name == "." || name == "..") return nullptr;
    return unsafe_windows_name(name);
}

}  // namespace frame

// Process-wide set-up on Windows: the command line in UTF-16, and standard output and
// error as a Windows console program writes them.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "process_setup.hpp"
#include "system.hpp"

#include <shellapi.h>  // after windows.h, which it builds on

namespace frame {
namespace windows {

Result<std::wstring> wide_path(std::string_view path) {
    std::wstring wide;
    if (path.empty()) return wide;
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length == 0) return failure(EILSEQ);
    wide.resize(static_cast<std::size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                          length);
    return wide;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                          nullptr);
    return bytes;
}

}  // namespace windows

void set_up_process() {
    // No dialog box for a drive without a disc: the call fails, and is reported.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The C runtime's text mode: each line end the tools print becomes CR LF, as in every
    // console program's output; no other byte is changed. Files never go through it.
    _setmode(_fileno(stdout), _O_TEXT);
    _setmode(_fileno(stderr), _O_TEXT);
}

void clear_stream_error() {
    errno = 0;
    ::SetLastError(0);
}

int stream_write_error() {
    if (const DWORD code = ::GetLastError()) return windows::error_from_code(code);
    return errno ? errno : EIO;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    // The narrow argv holds the path in the ANSI code page, where a name in another script
    // is lost: the wide command line holds it whole.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(windows::utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

bool is_system_help_option(const std::string& argument) { return argument == "/?"; }

}  // namespace frame

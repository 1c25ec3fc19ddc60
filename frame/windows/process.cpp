// Process-wide set-up on Windows: the command line in UTF-16, standard output and error
// as a Windows console program writes them, and the window a dropped file opens.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

#include "console.hpp"
#include "process_setup.hpp"
#include "system.hpp"

#include <shellapi.h>  // after windows.h, which it builds on

namespace frame {
namespace windows {

namespace {

// `text` (UTF-8) as UTF-16, converted with `flags`; false when the system refuses it.
bool to_wide(std::string_view text, DWORD flags, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int length = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length == 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return true;
}

}  // namespace

Result<std::wstring> wide_path(std::string_view path) {
    std::wstring wide;
    if (!to_wide(path, MB_ERR_INVALID_CHARS, wide)) return failure(EILSEQ);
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

namespace {

// The console `stream` writes to, or null for a file or a pipe. Asked once for each
// standard stream, which goes to one place for the whole run; other streams are files.
HANDLE console_of(std::FILE* stream) {
    const auto ask = [](std::FILE* standard) -> HANDLE {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(standard)));
        DWORD mode = 0;
        const bool console = handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
        ::SetLastError(0);  // a pipe's refusal is no error of the write that follows
        return console ? handle : nullptr;
    };
    if (stream == stdout) {
        static const HANDLE out = ask(stdout);
        return out;
    }
    if (stream == stderr) {
        static const HANDLE error = ask(stderr);
        return error;
    }
    return nullptr;
}

// Text to show: a byte that is not UTF-8 (a name from an input) becomes U+FFFD.
std::wstring shown_wide(std::string_view text) {
    std::wstring wide;
    windows::to_wide(text, 0, wide);
    return wide;
}

// The text as the console shows it: UTF-16, each line end CR LF as in the C runtime's text
// mode. A byte that is not UTF-8 (a name from an input) shows as U+FFFD.
std::wstring console_text(std::string_view text) {
    const std::wstring wide = shown_wide(text);
    std::wstring lines;
    lines.reserve(wide.size());
    for (const wchar_t c : wide) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    return lines;
}

bool write_console(HANDLE console, std::string_view text) {
    const std::wstring wide = console_text(text);
    // In parts, as consoles before Windows 8 refuse a write of more than about 64 KiB; never
    // between the halves of a surrogate pair.
    constexpr std::size_t part = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(part, wide.size() - at);
        if (count < wide.size() - at && IS_HIGH_SURROGATE(wide[at + count - 1])) --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace

bool write_text(std::FILE* stream, std::string_view text) {
    if (const HANDLE console = console_of(stream)) return write_console(console, text);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

void hold_window_at_end(RunEnd end, const std::string& summary) {
    // The count of processes attached to the console, this one among them; 0 without one.
    DWORD processes[2];
    end.own_console = ::GetConsoleProcessList(processes, 2) == 1;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    end.input_is_console = input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
    if (!keeps_window_open(end)) return;
    if (!summary.empty()) print(stderr, summary + "\n");
    print(stderr, press_enter_prompt);
    // Keys pressed while the tool ran are not the answer.
    ::FlushConsoleInputBuffer(input);
    wchar_t typed[64];
    DWORD count = 0;
    while (::ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
        if (std::wmemchr(typed, L'\r', count) || std::wmemchr(typed, L'\n', count)) break;
    }
}

unsigned usable_processors() {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 0;
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
}

}  // namespace frame

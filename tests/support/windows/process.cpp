// Test support on Windows: child processes by CreateProcessW, their pipes read by threads.
#include "process.hpp"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace support {

const bool windows_file_names = true;
const bool read_only_files_kept = true;

namespace {

std::wstring wide(const std::string& utf8);

// Whether a symbolic link can be made here: Windows needs a privilege or its developer
// mode for one, and Wine reports success while making none.
const char* symbolic_links_missing() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::wstring link = (folder / ("quorvane-link-" + std::to_string(::GetCurrentProcessId()))).wstring();
    const bool made = ::CreateSymbolicLinkW(link.c_str(), L"target", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                      ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    ::DeleteFileW(link.c_str());
    return made ? nullptr : "no symbolic link can be made here (Wine makes none; Windows needs developer mode)";
}

// Whether a tool's peak memory is told once it has ended: Wine, known by its ntdll's
// wine_get_version, keeps no counters of a process that has ended.
const char* peak_memory_missing() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && ::GetProcAddress(ntdll, "wine_get_version");
    return wine ? "Wine keeps no memory counters of a process that has ended" : nullptr;
}

}  // namespace

const Unsupported unsupported{
    "Windows has no per-process file-size limit to make writes fail",
    "Windows preloads no library into a program",
    "Windows has no device that is always full",
    "Windows has no named pipes in the file system",
    symbolic_links_missing(),
    "Windows has no POSIX permission bits",
    "Windows cannot run a copy of a process (fork)",
    "a Windows program's standard handles are not numbers that its next file could take",
    nullptr,  // the tools hand the system paths of any length
    peak_memory_missing(),
    "Windows has no per-process limit of open files to lower",
    nullptr,
    nullptr,
    nullptr,  // cmd runs the tools
    nullptr,  // the system converts every code page
};

namespace {

// Far longer than any tool of the suite takes under Wine on a loaded machine.
constexpr DWORD run_time_limit_ms = 300 * 1000;

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// One argument quoted so that the C runtime's command-line parser gives it back unchanged:
// backslashes double only before a quote, and quotes are escaped.
void append_argument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// Reads a pipe to its end on a thread of its own, so that neither pipe can fill and stall.
std::thread drain(HANDLE pipe, std::string& sink) {
    return std::thread([pipe, &sink] {
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
        ::CloseHandle(pipe);
    });
}

// A console program's text with its CR LF line ends as LF; a bare LF fails the test.
void take_line_ends(std::string& text, const char* stream) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ADD_FAILURE() << "a line of " << stream << " ends in LF without CR, at byte " << i;
        }
        lines += text[i];
    }
    text = lines;
}

}  // namespace

namespace {

// Runs the command line `line` as CreateProcessW reads it, of `program` (empty: the line's
// first word, looked for as the system looks for programs).
Run run_line(const std::string& program, std::wstring line, const RunOptions& options) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!::CreatePipe(&out_read, &out_write, &inherited, 0)) return {};
    if (!::CreatePipe(&err_read, &err_write, &inherited, 0)) return {};
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE no_input =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    // A pipe with no reader from the start, so that every write to it fails.
    HANDLE closed_read = nullptr, closed_write = nullptr;
    if (options.stdout_closed) {
        if (!::CreatePipe(&closed_read, &closed_write, &inherited, 0)) return {};
        ::CloseHandle(closed_read);
    }
    HANDLE out_file = nullptr;
    if (!options.stdout_file.empty()) {
        out_file = ::CreateFileW(wide(options.stdout_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);
        if (out_file == INVALID_HANDLE_VALUE) return {};
    }
    // The tool inherits this process's environment, with the test's settings for its run.
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const auto& [name, value] : options.environment) {
        const std::wstring wide_name = wide(name);
        wchar_t old[32768];
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), old, 32768);
        saved.emplace_back(wide_name, length ? std::wstring(old, length) : std::wstring());
        ::SetEnvironmentVariableW(wide_name.c_str(), wide(value).c_str());
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = no_input;
    startup.hStdOutput = options.stdout_closed ? closed_write : out_file ? out_file : out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    const std::wstring directory = wide(options.directory);
    const std::wstring application = wide(program);
    // Under Wine, with many programs starting at once on a loaded machine, a start now and
    // then fails for a moment: the tool never ran, so it is tried again before the run is
    // given up as not started.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) ::Sleep(200 * attempt);
        started = ::CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr,
                                   TRUE, options.own_console ? CREATE_NEW_CONSOLE : 0, nullptr,
                                   directory.empty() ? nullptr : directory.c_str(), &startup, &process);
        if (!started) start_error = ::GetLastError();
    }
    for (const auto& [name, value] : saved) {
        ::SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    ::CloseHandle(no_input);
    if (closed_write) ::CloseHandle(closed_write);
    if (out_file) ::CloseHandle(out_file);
    Run run;
    std::thread out = drain(out_read, run.out), err = drain(err_read, run.err);
    // A tool that hangs fails its test instead of stalling the suite: it is ended, and its
    // output so far is kept.
    const bool hung = started && ::WaitForSingleObject(process.hProcess, run_time_limit_ms) == WAIT_TIMEOUT;
    if (hung) {
        ::TerminateProcess(process.hProcess, 124);
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    out.join();
    err.join();
    take_line_ends(run.out, "standard output");
    take_line_ends(run.err, "standard error");
    if (!started) {
        run.status = 127;
        run.err += "cannot start " + program + ": Windows error " + std::to_string(start_error) + "\n";
        return run;
    }
    if (hung) ADD_FAILURE() << program << " still ran after " << run_time_limit_ms / 1000 << " s, and was ended";
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    run.status = static_cast<int>(status);
    PROCESS_MEMORY_COUNTERS memory{};
    // Wine keeps no counters for a process that has ended, and reports zeros.
    if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) && memory.PeakWorkingSetSize > 0) {
        run.max_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}

}  // namespace

Run run_program(const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options) {
    std::wstring line;
    append_argument(line, wide(program));
    for (const std::string& argument : arguments) append_argument(line, wide(argument));
    return run_line(program, std::move(line), options);
}

// cmd /S /C takes everything between the first and the last quote as the command itself.
Run run_shell_line(const std::string& line, const RunOptions& options) {
    return run_line("", L"cmd.exe /S /C \"" + wide(line) + L"\"", options);
}

TempDir::TempDir() {
    static std::atomic<unsigned> made{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate =
            base / ("quorvane-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(made++));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) path_ = candidate.generic_u8string();
    }
    if (path_.empty()) ADD_FAILURE() << "cannot make a test folder in " << base.u8string();
}

bool running_as_root() { return false; }

std::variant<std::string, Unavailable> program_nobody_can_run(const std::string& program, const std::string&) {
    return program;
}

bool run_then_terminate(const std::function<void()>&) { return false; }

std::uint64_t allocated_size(const std::string& path) {
    DWORD high = 0;
    const DWORD low = ::GetCompressedFileSizeW(wide(path).c_str(), &high);
    return low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR ? 0 : (std::uint64_t{high} << 32) | low;
}

// Holes are not looked for: the file is read whole.
std::uint64_t next_data(const std::string&, std::uint64_t position) { return position; }

bool make_fifo(const std::string&) { return false; }

bool make_symlink(const std::string& target, const std::string& path) {
    const DWORD kind =
        std::filesystem::is_directory(std::filesystem::u8path(path).parent_path() / std::filesystem::u8path(target))
            ? SYMBOLIC_LINK_FLAG_DIRECTORY
            : 0;
    return ::CreateSymbolicLinkW(wide(path).c_str(), wide(target).c_str(),
                                 kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
           ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::uint64_t link_count(const std::string& path) {
    HANDLE file =
        ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    return known ? information.nNumberOfLinks : 0;
}

UnsharedOpen::UnsharedOpen(const std::string& path) {
    const HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) handle_ = file;
}

UnsharedOpen::~UnsharedOpen() {
    if (handle_) ::CloseHandle(handle_);
}

std::optional<Unavailable> mount_small_disk(const std::string&) {
    return Unavailable{"no small file system can be mounted for a test on Windows"};
}

void unmount(const std::string&) {}

}  // namespace support

// Test support on POSIX systems: child processes by fork and exec, read through poll.
#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

namespace support {

const bool windows_file_names = false;
const bool read_only_files_kept = false;

namespace {

std::string test_folder_base() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// Names of 255 bytes, the most most file systems take; some take fewer (encrypted home
// folders, some network mounts).
const char* longest_names_missing() {
    const std::string probe = test_folder_base() + "/" + std::string(255 - 20, 'n') + std::to_string(::getpid());
    const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (made < 0) return "the test folders' file system takes no names of 255 bytes";
    ::close(made);
    ::unlink(probe.c_str());
    return nullptr;
}

// Tests that write files of GiB, with holes, cannot under a file-size limit.
const char* huge_files_missing() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return "a file-size limit is set (ulimit -f), under which files of GiB cannot be written";
    }
    return nullptr;
}

// A shell starts a program only for this machine: under an emulator the tools are foreign.
const char* shell_lines_missing() {
    return *TOOLS_TEST_LAUNCHER == '\0' ? nullptr : "a shell cannot start programs built for another machine";
}

}  // namespace

const Unsupported unsupported{nullptr,
                              TOOLS_NO_PRELOAD,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              longest_names_missing(),
                              TOOLS_NO_PEAK_MEMORY,
                              nullptr,
                              huge_files_missing(),
                              "POSIX systems lock no file against other programs' opening it",
                              shell_lines_missing(),
                              TOOLS_NO_CODE_PAGES};

UnsharedOpen::UnsharedOpen(const std::string&) {}
UnsharedOpen::~UnsharedOpen() = default;

namespace {

// The user that RunOptions::as_nobody runs a tool as.
constexpr uid_t nobody = 65534;

// What runs the tools when they are built for another machine (the build's emulator, as
// words separated by spaces), or nothing: without the kernel's binfmt hook, a program
// running under qemu cannot start another foreign program by itself.
std::vector<std::string> launcher() {
    std::vector<std::string> words;
    std::istringstream text(TOOLS_TEST_LAUNCHER);
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

// Reads what a pipe holds until its end.
std::string read_all(int pipe) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe, buffer, sizeof buffer)) != 0;) {
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    }
    return text;
}

}  // namespace

Run run_shell_line(const std::string& line, const RunOptions& options) {
    return run_program("/bin/sh", {"-c", line}, options);
}

Run run_program(const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options) {
    std::vector<std::string> command = launcher();
    // The tool's own peak memory comes from a small program between this one and the
    // tool (TOOLS_PEAK_MEMORY_RUN, where the build has it). Under an emulator there is no
    // such measure: its memory would be the emulator's. Nor for a run as nobody, who may
    // not reach that program.
    int report_pipe[2] = {-1, -1};
    const bool measured = command.empty() && *TOOLS_PEAK_MEMORY_RUN != '\0' && !options.as_nobody;
    if (measured) {
        if (::pipe(report_pipe) != 0) return {};
        command = {TOOLS_PEAK_MEMORY_RUN, std::to_string(report_pipe[1])};
    }
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
    // A pipe with no reader from the start, so that every write to it fails.
    int closed_pipe[2] = {-1, -1};
    if (options.stdout_closed && ::pipe(closed_pipe) != 0) return {};
    if (options.stdout_closed) ::close(closed_pipe[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        // The tool starts with the signals as a user's shell leaves them.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        for (const int signal : options.ignored_signals) std::signal(signal, SIG_IGN);
        if (options.umask) ::umask(static_cast<mode_t>(*options.umask));
        ::dup2(out_pipe[1], 1);
        if (!options.stdout_file.empty()) {
            const int file = ::open(options.stdout_file.c_str(), O_WRONLY);
            if (file < 0 || ::dup2(file, 1) < 0) ::_exit(125);
        }
        if (options.stdout_closed) ::dup2(closed_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        if (options.standard_streams_shut) {
            ::close(1);
            ::close(2);
        }
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        if (measured) ::close(report_pipe[0]);
        if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
        // A tool that a signal ends leaves no core file among the files a test lists.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (options.file_size_limit) {
            const auto bytes = static_cast<rlim_t>(options.file_size_limit);
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.open_files_limit) {
            const rlimit limit{options.open_files_limit, options.open_files_limit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.as_nobody && running_as_root() && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(124);
        ::execvp(argv[0], argv.data());  // the launcher is found on PATH
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (options.stdout_closed) ::close(closed_pipe[1]);
    if (measured) ::close(report_pipe[1]);
    Run run;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (measured) {
        const std::string peak = read_all(report_pipe[0]);
        ::close(report_pipe[0]);
        if (!peak.empty()) run.max_rss_kib = std::strtol(peak.c_str(), nullptr, 10);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

TempDir::TempDir() {
    std::string templ = test_folder_base() + "/quorvane-test-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = templ;
}

bool running_as_root() { return ::geteuid() == 0; }

namespace {

// Whether the user nobody may start `program` (read it too, for an emulator that loads it)
// and write in `directory`.
bool nobody_can_run(const std::string& program, const std::string& directory) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        const int program_access = launcher().empty() ? X_OK : X_OK | R_OK;
        ::_exit(::access(program.c_str(), program_access) == 0 && ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0
                                                                                                                : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::variant<std::string, Unavailable> program_nobody_can_run(const std::string& program,
                                                              const std::string& directory) {
    if (!running_as_root() || nobody_can_run(program, directory)) return program;
    const std::string copy = directory + "/" + program.substr(program.rfind('/') + 1);
    std::error_code error;
    std::filesystem::copy_file(program, copy, error);
    std::filesystem::permissions(copy, std::filesystem::perms(0755), error);
    if (!error && nobody_can_run(copy, directory)) return copy;
    return Unavailable{"the user nobody can reach neither " + program + " nor a copy of it in " + directory};
}

bool run_then_terminate(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);  // the tests may have been started with it ignored
        work();
        std::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

std::uint64_t allocated_size(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_blocks) * 512 : 0;
}

std::uint64_t next_data(const std::string& path, std::uint64_t position) {
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) return position;
    const off_t data = ::lseek(file, static_cast<off_t>(position), SEEK_DATA);
    const int error = errno;
    struct stat status {};
    const bool sized = ::fstat(file, &status) == 0;
    ::close(file);
    if (data >= 0) return static_cast<std::uint64_t>(data);
    return error == ENXIO && sized ? static_cast<std::uint64_t>(status.st_size) : position;
}

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

bool make_symlink(const std::string& target, const std::string& path) {
    return ::symlink(target.c_str(), path.c_str()) == 0;
}

std::uint64_t link_count(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_nlink) : 0;
}

std::optional<Unavailable> mount_small_disk(const std::string& path) {
    if (!running_as_root()) return Unavailable{"mounting a small file system needs root"};
#ifdef __linux__
    // Tests fill it to a few KiB of its end, counted in pages of 4 KiB.
    if (::sysconf(_SC_PAGESIZE) != 4096) {
        return Unavailable{"the small file system's room is counted for pages of 4 KiB, and this system's differ"};
    }
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1024k") == 0) return std::nullopt;
    return Unavailable{std::string("cannot mount a tmpfs here: ") + std::strerror(errno)};
#else
    (void)path;
    return Unavailable{"mounting a tmpfs is done on Linux only"};
#endif
}

void unmount(const std::string& path) {
#ifdef __linux__
    ::umount2(path.c_str(), MNT_DETACH);
#else
    (void)path;
#endif
}

}  // namespace support

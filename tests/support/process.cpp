// Test support: child processes, temporary folders and tree listings.
#include "process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace support {

Run run_program(const std::string& program, const std::vector<std::string>& arguments,
                const RunOptions& options) {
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
        ::dup2(out_pipe[1], 1);
        if (!options.stdout_file.empty()) {
            const int file = ::open(options.stdout_file.c_str(), O_WRONLY);
            if (file < 0 || ::dup2(file, 1) < 0) ::_exit(125);
        }
        if (options.stdout_closed) ::dup2(closed_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
        if (options.file_size_limit) {
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.as_nobody && running_as_root() && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(124);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (options.stdout_closed) ::close(closed_pipe[1]);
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
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.max_rss_kib = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quorvane-test-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = templ;
}

TempDir::~TempDir() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test && test->result()->Failed()) {
        std::fprintf(stderr, "kept the test folder %s\n", path_.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::map<std::string, std::string> read_tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_directory() ? "<dir>" : read_file(entry.path().string());
    }
    return tree;
}

testing::AssertionResult same_tree(const std::map<std::string, std::string>& actual,
                                   const std::map<std::string, std::string>& expected) {
    std::ostringstream differences;
    for (const auto& [path, bytes] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end()) {
            differences << "\n  missing: " << path;
        } else if (found->second != bytes) {
            std::size_t at = 0;
            while (at < bytes.size() && at < found->second.size() && bytes[at] == found->second[at]) ++at;
            differences << "\n  differs: " << path << " (" << found->second.size() << " bytes, expected "
                        << bytes.size() << "; first difference at byte " << at << ")";
        }
    }
    for (const auto& entry : actual) {
        if (!expected.count(entry.first)) differences << "\n  unexpected: " << entry.first;
    }
    if (differences.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "trees differ:" << differences.str();
}

std::vector<std::string> list_tree(const std::string& root) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        paths.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::uint64_t file_size(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool make_dir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool running_as_root() { return ::geteuid() == 0; }

}  // namespace support

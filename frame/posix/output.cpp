// Outputs on POSIX. Folders are held open and files created relative to them, so the
// process's working directory never changes and a folder that could not be entered can
// never send files into another one.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor.hpp"
#include "diagnostics.hpp"
#include "errors.hpp"
#include "pending_names.hpp"
#include "sectors.hpp"
#include "staged_file_forwarding.hpp"

namespace frame {
namespace {

using posix::Descriptor;

// A folder is opened for searching only, so a folder the user may write and search but
// not list still works.
#if defined(O_PATH)
constexpr int folder_access = O_PATH;
#elif defined(O_SEARCH)
constexpr int folder_access = O_SEARCH;
#else
constexpr int folder_access = O_RDONLY;
#endif

bool is(const FileIdentity& input, const struct stat& status) {
    return input.same_as({true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
}

// The refusal of a device, a FIFO or a socket, or 0.
int special_kind(const struct stat& status) {
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return error_is_device;
    if (S_ISFIFO(status.st_mode)) return error_is_fifo;
    if (S_ISSOCK(status.st_mode)) return error_is_socket;
    return 0;
}

// Makes `name` in `directory` a new, empty file where nothing is at the name (else EEXIST);
// O_EXCL with O_NOFOLLOW means that nothing which appears there meanwhile is ever opened.
Result<Descriptor> create_new(int directory, const char* name) {
    Descriptor file(::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return failure(errno);
    return file;
}

// Makes `name` in `directory` a new, empty file of its own. Whatever non-directory was at
// the name is removed first, unless it is the input.
Result<Descriptor> create_fresh(int directory, const char* name, const FileIdentity& input) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        Result<Descriptor> file = create_new(directory, name);
        if (file || file.error() != EEXIST) return file;
        struct stat existing {};
        if (::fstatat(directory, name, &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone meanwhile
            break;
        }
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            break;
        }
        if (is(input, existing)) return failure(error_output_is_input);
        if (::unlinkat(directory, name, 0) != 0 && errno != ENOENT) break;
    }
    return failure(errno);
}

// Creates the folder `name` in `parent`, or enters the one that is there. A symbolic link
// at the name is followed only when `follow_link` (a top folder the user named).
Result<Descriptor> make_and_enter(int parent, const char* name, bool follow_link) {
    if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return failure(errno);
    Descriptor folder(::openat(parent, name, folder_access | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW)));
    if (folder) return folder;
    const int error = errno;
    struct stat existing {};
    if (!follow_link && ::fstatat(parent, name, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(existing.st_mode)) {
        return failure(error_folder_is_link);
    }
    return failure(error);
}

class DiskFile final : public OutputFile {
public:
    explicit DiskFile(Descriptor file) : file_(std::move(file)) {}

    // Every write and copy gives its own position (the end of what is written), so the
    // descriptor's own never has to follow a copy.
    Status write(const char* bytes, std::size_t count) override {
        const int error = posix::write_all_at(file_.get(), written_, bytes, count);
        if (!error) written_ += count;
        return status_of(error, {}, "write");
    }

    FillResult copy(const Input& input, std::uint64_t offset, std::uint64_t length) override {
        FillResult result = posix::copy_bytes(input, offset, length, file_.get(), written_);
        if (result.written) written_ += length;
        return result;
    }

    Status write_at(std::uint64_t position, const char* bytes, std::size_t count) {
        return status_of(posix::write_all_at(file_.get(), position, bytes, count), {}, "write");
    }
    FillResult copy_at(std::uint64_t position, const Input& input, std::uint64_t offset, std::uint64_t length) {
        return posix::copy_bytes(input, offset, length, file_.get(), position);
    }
    Status resize(std::uint64_t size) {
        return status_of(::ftruncate(file_.get(), static_cast<off_t>(size)) == 0 ? 0 : errno, {}, "write");
    }

    Status close() override { return status_of(file_.close(), {}, "write"); }

private:
    Descriptor file_;
    std::uint64_t written_ = 0;
};

bool is_kept(const std::vector<FileIdentity>& kept, const struct stat& status) {
    for (const FileIdentity& file : kept) {
        if (is(file, status)) return true;
    }
    return false;
}

// The temporary names of the staged files being written, removed when a signal ends the
// run (the destructor removes each otherwise). SIGKILL cannot be caught: after it they stay.
PendingNames<char, 4096> staged_temporaries;

extern "C" void remove_staged_and_end(int signal) {
    staged_temporaries.remove_pending([](const char* name) { ::unlink(name); });
    // The run ends by the signal itself, at its default action, so that whoever started it
    // sees it killed by that signal (and a core file where the signal makes one): the
    // signal raised here waits, blocked, until the handler returns.
    struct sigaction fallback {};
    sigemptyset(&fallback.sa_mask);
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Sends `signal` through remove_staged_and_end while it has its default action. One that
// the run was started ignoring (as under nohup, or for a background job) stays ignored: it
// must not end the run. One that a handler holds already stays with it: the sanitizers
// report faults (SIGSEGV, SIGBUS, SIGFPE) through their own, and that report matters more
// than the staged file, which such a crash leaves behind.
void watch(int signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction removing {};
    sigemptyset(&removing.sa_mask);
    removing.sa_handler = remove_staged_and_end;
    ::sigaction(signal, &removing, nullptr);
}

// Keeps `temporary` for the signals that end the run, and returns where; every signal
// whose default action ends the process, SIGKILL aside, is watched.
int watch_staged(const std::string& temporary) {
    const int pending = staged_temporaries.add(temporary);
    for (const int signal : {
             SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                 SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
                 SIGPOLL,
#endif
#ifdef SIGEMT
                 SIGEMT,
#endif
// Linux's own; elsewhere a signal of these names may be ignored by default.
#if defined(__linux__) && defined(SIGSTKFLT)
                 SIGSTKFLT,
#endif
#if defined(__linux__) && defined(SIGPWR)
                 SIGPWR,
#endif
         }) {
        watch(signal);
    }
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) watch(signal);
#endif
    return pending;
}

// The permission bits of `input`'s file, or the 0600 that mkostemp gives for an input that
// is no file (bytes in memory). Set-user-ID, set-group-ID and sticky bits are not carried:
// they mean nothing on a data file, and are not ours to hand on.
mode_t permissions_of(const Input& input) {
    struct stat status {};
    const auto* file = dynamic_cast<const posix::FileInput*>(&input);
    if (!file || ::fstat(file->descriptor(), &status) != 0) return S_IRUSR | S_IWUSR;
    return status.st_mode & 0777;
}

// The permissions a new file gets: 0666 less the umask, which can only be read by setting
// it (and is set back at once; no other thread makes a file while a dump is staged).
mode_t new_file_permissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder part of `path`, up to and with its last "/"; empty for a name alone.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The template of the staged file's name: ".<name>.XXXXXX" in the folder of `path`, the
// name cut where the staged name would pass the longest a name may be.
std::string staged_name(const std::string& path) {
    const std::string folder = folder_of(path);
    constexpr std::size_t longest_name = 255, added = 8;  // "." before, ".XXXXXX" after
    return folder + "." + path.substr(folder.size(), longest_name - added) + ".XXXXXX";
}

// Whether `path` is where a file system is mounted (or a file bound over another).
bool is_mount_point(const std::string& path) {
#if defined(STATX_ATTR_MOUNT_ROOT)
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &status) == 0 &&
        (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        return status.stx_attributes & STATX_ATTR_MOUNT_ROOT;
    }
#endif
    // Without the system's word, a mount of another file system shows as another device.
    struct stat here {
    }, folder{};
    const std::string above = folder_of(path);
    return ::lstat(path.c_str(), &here) == 0 && ::stat(above.empty() ? "." : above.c_str(), &folder) == 0 &&
           here.st_dev != folder.st_dev;
}

// What the rename of a staged file to `path` gives for the path itself, found as Linux
// finds it: an empty path names nothing (ENOENT); a last part that is no name ("." or
// "..", or none: "/") is EBUSY; a name
// longer than its folder allows is ENAMETOOLONG (the staged name was cut to fit, so only
// the rename fails); a path that ends in "/" names a folder, which a file cannot become
// (ENOTDIR), unless a file system is mounted there: the staged file was made in it, and
// cannot leave it (EXDEV); a file where a file system is mounted is EBUSY. A folder at the path (EISDIR)
// and the files that must stay are the caller's.
int rename_path_error(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string folder = folder_of(trimmed);
    const std::string name = trimmed.substr(folder.size());
    if (path.empty()) return ENOENT;
    if (name.empty() || name == "." || name == "..") return EBUSY;
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && name.size() > static_cast<std::size_t>(longest)) return ENAMETOOLONG;
    if (trimmed.size() < path.size()) return is_mount_point(trimmed) ? EXDEV : ENOTDIR;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) && is_mount_point(path)) return EBUSY;
    return 0;
}

// Written as ".<name>.XXXXXX" in the folder of its path (the name cut to fit), then renamed.
class DiskStagedFile final : public StagedFileForwarding<DiskFile> {
public:
    DiskStagedFile(Descriptor file, std::string temporary, std::string path, std::vector<FileIdentity> kept,
                   Staged made)
        : StagedFileForwarding(DiskFile(std::move(file))),
          pending_(watch_staged(temporary)),
          temporary_(std::move(temporary)),
          path_(std::move(path)),
          kept_(std::move(kept)),
          made_(made) {}
    ~DiskStagedFile() override {
        if (!committed_) ::unlink(temporary_.c_str());
        staged_temporaries.remove(pending_);
    }

    Status commit() override {
        TRY(file_.close());
        if (holds_kept(path_)) return failure(error_output_is_input, {}, "write");
        return status_of(take_path(), {}, "write");
    }

    Status commit_keeping(const std::string& backup) override {
        TRY(file_.close());
        if (holds_kept(path_) || holds_kept(backup)) return failure(error_output_is_input, {}, "write");
        // A device, a FIFO or a socket at the backup's name is never replaced either.
        struct stat existing {};
        if (::lstat(backup.c_str(), &existing) == 0 && special_kind(existing)) {
            return failure(special_kind(existing), {}, "write");
        }
        if (::rename(path_.c_str(), backup.c_str()) != 0) return failure(errno, {}, "write");
        const int error = take_path();
        if (error) ::rename(backup.c_str(), path_.c_str());
        return status_of(error, {}, "write");
    }

    Status commit_refusal() override { return status_of(holds_kept(path_) ? error_output_is_input : 0, {}, "write"); }

    Result<std::unique_ptr<Input>> written() override {
        Descriptor again(::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat status {};
        if (!again || ::fstat(again.get(), &status) != 0) return failure(errno);
        return posix::file_input(std::move(again), status);
    }

private:
    // Whether what is at `path` is one of the files that must stay: the file there, and for
    // a file rebuilt from the input also what a link there leads to.
    bool holds_kept(const std::string& path) const {
        struct stat existing {};
        return (made_ == Staged::from_input && ::stat(path.c_str(), &existing) == 0 && is_kept(kept_, existing)) ||
               (::lstat(path.c_str(), &existing) == 0 && is_kept(kept_, existing));
    }

    int take_path() {
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
        staged_temporaries.remove(pending_);
        committed_ = true;
        return 0;
    }

    const int pending_;  // where staged_temporaries keeps the temporary name
    std::string temporary_, path_;
    std::vector<FileIdentity> kept_;
    Staged made_;
    bool committed_ = false;
};

class DiskFolder final : public OutputFolder {
public:
    DiskFolder(std::string path, Descriptor folder, const FileIdentity& input)
        : OutputFolder(std::move(path)), folder_(std::move(folder)), input_(input) {}

    Result<std::unique_ptr<OutputFolder>> folder(const std::string& name) override {
        Result<Descriptor> inner = make_and_enter(folder_.get(), name.c_str(), false);
        if (!inner) return failure(inner.error());
        return std::make_unique<DiskFolder>(path_of(name), inner.take(), input_);
    }

    Result<std::unique_ptr<OutputFile>> file(const std::string& name) override {
        Result<Descriptor> created = create_fresh(folder_.get(), name.c_str(), input_);
        if (!created) return failure(created.error());
        return std::make_unique<DiskFile>(created.take());
    }

    Result<std::unique_ptr<OutputFile>> new_file(const std::string& name) override {
        Result<Descriptor> created = create_new(folder_.get(), name.c_str());
        if (!created) return failure(created.error());
        return std::make_unique<DiskFile>(created.take());
    }

    Result<std::unique_ptr<Input>> earlier_file(const std::string& name) override {
        const auto keepable = [&](const struct stat& status) { return S_ISREG(status.st_mode) && !is(input_, status); };
        struct stat status {};
        if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !keepable(status)) {
            return std::unique_ptr<Input>();
        }
        Descriptor file(::openat(folder_.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!file && errno == ENOENT) return std::unique_ptr<Input>();  // gone meanwhile
        if (!file || ::fstat(file.get(), &status) != 0) return failure(errno);
        if (!keepable(status)) return std::unique_ptr<Input>();
        return posix::file_input(std::move(file), status);
    }

    Status keep_as(const std::string& name, const std::string& backup) override {
        struct stat existing {};
        if (::fstatat(folder_.get(), backup.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(existing.st_mode)) return failure(EISDIR);
            if (is(input_, existing)) return failure(error_output_is_input);
        }
        // Moves the name itself: a link is never followed.
        return status_of(::renameat(folder_.get(), name.c_str(), folder_.get(), backup.c_str()) == 0 ? 0 : errno);
    }

private:
    Descriptor folder_;
    FileIdentity input_;
};

}  // namespace

Result<std::unique_ptr<OutputFolder>> open_output_folder(const std::string& path, const Input& input) {
    Result<Descriptor> folder = make_and_enter(AT_FDCWD, path.c_str(), true);
    if (!folder) return failure(folder.error());
    return std::make_unique<DiskFolder>(path, folder.take(), input.identity());
}

Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path, const Input& input) {
    Result<Descriptor> created = create_fresh(AT_FDCWD, path.c_str(), input.identity());
    if (!created) return failure(created.error());
    return std::make_unique<DiskFile>(created.take());
}

Result<std::unique_ptr<Input>> open_replaced_file(const std::string& path, const Input& input) {
    // What is there is looked at before it is opened (opening a device may do something),
    // and again as opened, in case it was replaced meanwhile.
    const auto refused = [&](const struct stat& status) {
        return S_ISDIR(status.st_mode)        ? EISDIR
               : is(input.identity(), status) ? error_output_is_input
                                              : special_kind(status);
    };
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (is_not_found(errno)) return std::unique_ptr<Input>();
        return failure(errno);
    }
    if (const int error = refused(status)) return failure(error);
    if (!S_ISREG(status.st_mode)) return std::unique_ptr<Input>();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file || ::fstat(file.get(), &status) != 0) return failure(errno);
    if (const int error = refused(status)) return failure(error);
    if (!S_ISREG(status.st_mode)) return std::unique_ptr<Input>();
    return posix::file_input(std::move(file), status);
}

Status refuse_special_file(const std::string& path) {
    struct stat status {};
    return status_of(::lstat(path.c_str(), &status) == 0 ? special_kind(status) : 0, quoted(path));
}

Result<std::unique_ptr<StagedFile>> create_staged_file(const std::string& path, const Input& input,
                                                       std::vector<FileIdentity> kept, Staged made) {
    std::string temporary = staged_name(path);
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) return failure(errno);
    // mkostemp makes the file private. Where the file system keeps no modes the change
    // fails, and the file has what the file system gives every file.
    ::fchmod(file.get(), made == Staged::afresh ? new_file_permissions() : permissions_of(input));
    kept.push_back(input.identity());
    return std::make_unique<DiskStagedFile>(std::move(file), std::move(temporary), path, std::move(kept), made);
}

StagedFileCheck check_staged_file(const std::string& path, const Input& input, std::vector<FileIdentity> kept) {
    StagedFileCheck check;
    const std::string folder = folder_of(path);
    const std::string temporary = staged_name(path);
    // mkostemp needs to search the folder and add a name to it, one that fits the folder.
    const char* searched = folder.empty() ? "." : folder.c_str();
    const long longest = ::pathconf(searched, _PC_NAME_MAX);
    if (::faccessat(AT_FDCWD, searched, W_OK | X_OK, AT_EACCESS) != 0) {
        check.create_error = errno;
        return check;
    }
    if (longest > 0 && temporary.size() - folder.size() > static_cast<std::size_t>(longest)) {
        check.create_error = ENAMETOOLONG;
        return check;
    }
    kept.push_back(input.identity());
    struct stat existing {};
    if ((::stat(path.c_str(), &existing) == 0 && is_kept(kept, existing)) ||
        (::lstat(path.c_str(), &existing) == 0 && is_kept(kept, existing))) {
        check.commit_error = error_output_is_input;
    } else if (::lstat(path.c_str(), &existing) == 0 && special_kind(existing)) {
        check.commit_error = special_kind(existing);
    } else if (const int error = rename_path_error(path)) {
        check.commit_error = error;
    } else if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        check.commit_error = EISDIR;  // what rename gives for a file over a folder
    }
    return check;
}

}  // namespace frame

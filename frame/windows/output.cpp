// Outputs on Windows. Folders are held open and files made relative to them (NtCreateFile
// with a root folder, the system's openat), so a folder that could not be entered can
// never send files into another one. Names are used as given: no link at a name is ever
// followed (FILE_OPEN_REPARSE_POINT), and a file is made only where nothing is
// (FILE_CREATE); whatever sat at its name is removed first, unless it is the input, a
// folder, or a file with the read-only attribute, which Windows' own programs refuse to
// replace as well. Paths the user gave reach the system absolute (system_path), so that
// they may be longer than 260 characters.
#include <cerrno>
#include <vector>

#include "diagnostics.hpp"
#include "errors.hpp"
#include "pending_names.hpp"
#include "staged_file_forwarding.hpp"
#include "system.hpp"

namespace frame {
namespace {

using windows::Handle;
using windows::open_in;
using windows::share_all;

constexpr ACCESS_MASK folder_access =
    FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

DWORD attributes_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(file, &information) ? information.dwFileAttributes : 0;
}

bool is_folder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The refusal of a device or a pipe that `file` is, or 0.
int special_kind(HANDLE file) {
    switch (::GetFileType(file)) {
        case FILE_TYPE_CHAR:
            return error_is_device;
        case FILE_TYPE_PIPE:
            return error_is_fifo;
        default:
            return 0;
    }
}

// Removes what `existing` (opened with DELETE, not through a link) is.
bool remove(HANDLE existing) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(existing, FileDispositionInfo, &disposition, sizeof disposition);
}

// Makes `name` in `folder` a new, empty file where nothing is at the name (else EEXIST).
Result<Handle> create_new(HANDLE folder, const std::wstring& name) {
    HANDLE created = nullptr;
    const NTSTATUS status = open_in(folder, name, FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_CREATE,
                                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, created);
    if (NT_SUCCESS(status)) return Handle(created);
    if (status == STATUS_OBJECT_NAME_COLLISION) return failure(EEXIST);
    return failure(windows::denied_or_read_only(windows::error_from_status(status), folder));
}

// Makes `name` in `folder` a new, empty file of its own.
Result<Handle> create_fresh(HANDLE folder, const std::wstring& name, const FileIdentity& input) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        Result<Handle> created = create_new(folder, name);
        if (created || created.error() != EEXIST) return created;
        HANDLE found = nullptr;
        // Refused as a sharing violation when another program holds the file open.
        const NTSTATUS status =
            open_in(folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT, found);
        if (status == STATUS_OBJECT_NAME_NOT_FOUND) continue;  // gone meanwhile
        if (!NT_SUCCESS(status)) return failure(windows::error_from_status(status));
        const Handle existing(found);
        const DWORD attributes = attributes_of(existing.get());
        if (is_folder(attributes)) return failure(EISDIR);
        if (input.same_as(windows::identity_of(existing.get()))) return failure(error_output_is_input);
        if (attributes & FILE_ATTRIBUTE_READONLY) return failure(error_read_only_file);
        if (!remove(existing.get())) return failure(windows::last_error());
    }
    return failure(EEXIST);
}

// Creates the folder `name` in `parent`, or enters the one that is there; a link at the
// name is never entered.
Result<Handle> make_and_enter(HANDLE parent, const std::wstring& name) {
    HANDLE opened = nullptr;
    const NTSTATUS status =
        open_in(parent, name, folder_access, FILE_OPEN_IF, FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
    if (NT_SUCCESS(status)) {
        Handle folder(opened);
        if (!(attributes_of(folder.get()) & FILE_ATTRIBUTE_REPARSE_POINT)) return folder;
        return failure(error_folder_is_link);  // a link to a folder, or a junction, opened as itself
    }
    // A link to a file fails as "not a directory": it is a link all the same.
    return failure(windows::is_link(parent, name)
                       ? error_folder_is_link
                       : windows::denied_or_read_only(windows::error_from_status(status), parent));
}

// The folder at a path the user gave, created if missing; a link there is the user's own
// and is followed.
Result<Handle> make_and_enter_path(const std::string& path) {
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide) return failure(wide.error());
    if (!::CreateDirectoryW(wide->c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return failure(windows::denied_or_read_only(windows::last_error(), *wide));
    }
    Handle folder(::CreateFileW(wide->c_str(), folder_access, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return failure(windows::last_error());
    if (!(attributes_of(folder.get()) & FILE_ATTRIBUTE_DIRECTORY)) return failure(ENOTDIR);
    return folder;
}

class DiskFile final : public OutputFile {
public:
    explicit DiskFile(Handle file) : file_(std::move(file)) {}

    Status write(const char* bytes, std::size_t count) override {
        const int error = windows::write_at(file_.get(), written_, bytes, count);
        if (!error) written_ += count;
        return status_of(error, {}, "write");
    }

    FillResult copy(const Input& input, std::uint64_t offset, std::uint64_t length) override {
        FillResult result = windows::copy_bytes(input, offset, length, file_.get(), written_);
        if (result.written) written_ += length;
        return result;
    }

    Status write_at(std::uint64_t position, const char* bytes, std::size_t count) {
        return status_of(windows::write_at(file_.get(), position, bytes, count), {}, "write");
    }
    FillResult copy_at(std::uint64_t position, const Input& input, std::uint64_t offset, std::uint64_t length) {
        return windows::copy_bytes(input, offset, length, file_.get(), position);
    }
    Status resize(std::uint64_t size) {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        const bool resized = ::SetFileInformationByHandle(file_.get(), FileEndOfFileInfo, &end, sizeof end);
        return status_of(resized ? 0 : windows::last_error(), {}, "write");
    }

    Status close() override { return status_of(file_.close(), {}, "write"); }

private:
    Handle file_;
    std::uint64_t written_ = 0;
};

bool is_kept(const std::vector<FileIdentity>& kept, const FileIdentity& file) {
    for (const FileIdentity& one : kept) {
        if (one.same_as(file)) return true;
    }
    return false;
}

// The identity of what is at `path`, through a link there (`follow`) or of the link itself.
FileIdentity identity_at(const std::wstring& path, bool follow) {
    const Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
    return file ? windows::identity_of(file.get()) : FileIdentity{};
}

// Why what sits at `path` may not be replaced by a staged file, or 0: it is one of `kept`
// (or, `through_link`, a link to one), a folder, a file with the read-only attribute, or
// held open by another program that does not share it.
int replace_refusal(const std::wstring& path, const std::vector<FileIdentity>& kept, bool through_link) {
    if (through_link && is_kept(kept, identity_at(path, true))) return error_output_is_input;
    const Handle existing(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!existing) return ::GetLastError() == ERROR_SHARING_VIOLATION ? error_open_elsewhere : 0;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(existing.get(), &information)) return 0;
    if (is_kept(kept, windows::identity_of(information))) return error_output_is_input;
    if (is_folder(information.dwFileAttributes)) return EISDIR;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return error_read_only_file;
    return 0;
}

// The temporary names of the staged files being written, removed when Ctrl+C or a closed
// console ends the run (the destructor removes each otherwise). The files are open with
// FILE_SHARE_DELETE, so that they can be removed while open.
PendingNames<wchar_t, 32768> staged_temporaries;

BOOL WINAPI remove_staged(DWORD) {
    staged_temporaries.remove_pending([](const wchar_t* name) { ::DeleteFileW(name); });
    return FALSE;  // and the run ends as it would have
}

// Keeps `temporary` for the console's events that end the run, and returns where.
int watch_staged(const std::wstring& temporary) {
    static const bool watching = ::SetConsoleCtrlHandler(remove_staged, TRUE);
    (void)watching;
    return staged_temporaries.add(temporary);
}

// Written as ".<name>.<6 letters>" in the folder of its path, then renamed.
class DiskStagedFile final : public StagedFileForwarding<DiskFile> {
public:
    DiskStagedFile(Handle file, std::wstring temporary, std::wstring path, std::vector<FileIdentity> kept, Staged made)
        : StagedFileForwarding(DiskFile(std::move(file))),
          pending_(watch_staged(temporary)),
          temporary_(std::move(temporary)),
          path_(std::move(path)),
          kept_(std::move(kept)),
          made_(made) {}
    ~DiskStagedFile() override {
        if (!committed_) {
            (void)file_.close();  // closed to be deleted: a late write error no longer matters
            ::DeleteFileW(temporary_.c_str());
        }
        staged_temporaries.remove(pending_);
    }

    Status commit() override {
        TRY(file_.close());
        if (const int refused = refusal(path_)) return failure(refused, {}, "write");
        return status_of(take_path(), {}, "write");
    }

    Status commit_keeping(const std::string& backup) override {
        const Result<std::wstring> wide_backup = windows::system_path(backup);
        if (!wide_backup) return failure(wide_backup.error(), {}, "write");
        TRY(file_.close());
        return status_of(take_path_keeping(*wide_backup), {}, "write");
    }

    Status commit_refusal() override {
        const bool through_link = made_ == Staged::from_input && is_kept(kept_, identity_at(path_, true));
        const bool refused = through_link || is_kept(kept_, identity_at(path_, false));
        return status_of(refused ? error_output_is_input : 0, {}, "write");
    }

    Result<std::unique_ptr<Input>> written() override {
        Handle again(::CreateFileW(temporary_.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION information{};
        if (!again || !::GetFileInformationByHandle(again.get(), &information)) return failure(windows::last_error());
        return windows::file_input(std::move(again), information.dwFileAttributes, windows::identity_of(information));
    }

private:
    // Why what is at `path` may not be replaced (replace_refusal); for a file rebuilt from
    // the input, a link there that leads to a kept file is refused too.
    int refusal(const std::wstring& path) const { return replace_refusal(path, kept_, made_ == Staged::from_input); }

    int take_path() {
        // Renaming over a link replaces the link itself.
        if (!::MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            const int error = windows::last_error();
            // "Access denied" when what took the name meanwhile may not be replaced: say why.
            const int refused = error == EACCES ? refusal(path_) : 0;
            return refused ? refused : windows::denied_or_read_only(error, path_);
        }
        staged_temporaries.remove(pending_);
        committed_ = true;
        return 0;
    }

    // take_path, what is at the path first renamed to `backup`, and put back when the file
    // cannot then take the path.
    int take_path_keeping(const std::wstring& backup) {
        if (const int refused = refusal(path_)) return refused;
        if (const int refused = refusal(backup)) return refused;
        // Renaming a link moves the link itself.
        if (!::MoveFileExW(path_.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING)) return windows::last_error();
        const int error = take_path();
        if (error) ::MoveFileExW(backup.c_str(), path_.c_str(), 0);
        return error;
    }

    const int pending_;  // where staged_temporaries keeps the temporary name
    std::wstring temporary_, path_;
    std::vector<FileIdentity> kept_;
    Staged made_;
    bool committed_ = false;
};

// A folder of the output on `volume`, as are the files and folders made in it: none is
// entered through a link, so none is on another volume.
class DiskFolder final : public OutputFolder {
public:
    DiskFolder(std::string path, Handle folder, const FileIdentity& input, std::uint64_t volume)
        : OutputFolder(std::move(path)), folder_(std::move(folder)), input_(input), volume_(volume) {}

    Result<std::unique_ptr<OutputFolder>> folder(const std::string& name) override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        Result<Handle> inner = make_and_enter(folder_.get(), *wide);
        if (!inner) return failure(inner.error());
        return std::make_unique<DiskFolder>(path_of(name), inner.take(), input_, volume_);
    }

    Result<std::unique_ptr<OutputFile>> file(const std::string& name) override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        Result<Handle> created = create_fresh(folder_.get(), *wide, input_);
        if (!created) return failure(created.error());
        return std::make_unique<DiskFile>(created.take());
    }

    Result<std::unique_ptr<OutputFile>> new_file(const std::string& name) override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        Result<Handle> created = create_new(folder_.get(), *wide);
        if (!created) return failure(created.error());
        return std::make_unique<DiskFile>(created.take());
    }

    Result<std::unique_ptr<Input>> earlier_file(const std::string& name) override {
        const Result<std::wstring> wide = windows::wide_path(name);
        if (!wide) return failure(wide.error());
        HANDLE opened = nullptr;
        const NTSTATUS status = open_in(folder_.get(), *wide, GENERIC_READ, FILE_OPEN,
                                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
        if (status == STATUS_OBJECT_NAME_NOT_FOUND || status == STATUS_FILE_IS_A_DIRECTORY) {
            return std::unique_ptr<Input>();  // nothing to keep; file() refuses a folder
        }
        if (!NT_SUCCESS(status)) return failure(windows::error_from_status(status));
        Handle file(opened);
        DWORD attributes = 0;
        FileIdentity identity;
        const NTSTATUS queried = windows::attributes_in_folder(file.get(), volume_, attributes, identity);
        if (!NT_SUCCESS(queried)) return failure(windows::error_from_status(queried));
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || input_.same_as(identity) ||
            ::GetFileType(file.get()) != FILE_TYPE_DISK) {
            return std::unique_ptr<Input>();
        }
        return windows::file_input(std::move(file), attributes, identity);
    }

    Status keep_as(const std::string& name, const std::string& backup) override {
        return status_of(rename_to_backup(name, backup));
    }

private:
    int rename_to_backup(const std::string& name, const std::string& backup) {
        const Result<std::wstring> wide = windows::wide_path(name), wide_backup = windows::wide_path(backup);
        if (!wide) return wide.error();
        if (!wide_backup) return wide_backup.error();
        {
            HANDLE found = nullptr;
            const NTSTATUS status =
                open_in(folder_.get(), *wide, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT, found);
            if (!NT_SUCCESS(status)) return windows::error_from_status(status);
            const Handle existing(found);
            if (attributes_of(existing.get()) & FILE_ATTRIBUTE_READONLY) return error_read_only_file;
        }
        HANDLE other = nullptr;
        if (NT_SUCCESS(open_in(folder_.get(), *wide_backup, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT,
                               other))) {
            const Handle at_backup(other);
            BY_HANDLE_FILE_INFORMATION information{};
            if (::GetFileInformationByHandle(at_backup.get(), &information)) {
                if (is_folder(information.dwFileAttributes)) return EISDIR;
                if (input_.same_as(windows::identity_of(information))) return error_output_is_input;
                if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return error_read_only_file;
            }
        }
        // Both names in the held folder as the system names it now. Renaming a link moves
        // the link itself.
        std::wstring folder(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = ::GetFinalPathNameByHandleW(folder_.get(), folder.data(),
                                                             static_cast<DWORD>(folder.size()), VOLUME_NAME_DOS);
            if (length == 0) return windows::last_error();
            const bool fits = length < folder.size();
            folder.resize(length);
            if (fits) break;
        }
        const std::wstring from = folder + L"\\" + *wide, to = folder + L"\\" + *wide_backup;
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return windows::denied_or_read_only(windows::last_error(), folder_.get());
        }
        return 0;
    }

    Handle folder_;
    FileIdentity input_;
    std::uint64_t volume_;
};

}  // namespace

Result<std::unique_ptr<OutputFolder>> open_output_folder(const std::string& path, const Input& input) {
    Result<Handle> folder = make_and_enter_path(path);
    if (!folder) return failure(folder.error());
    const FileIdentity identity = windows::identity_of(folder->get());
    if (!identity.known) return failure(windows::last_error());
    return std::make_unique<DiskFolder>(path, folder.take(), input.identity(), identity.volume);
}

Result<std::unique_ptr<OutputFile>> create_output_file(const std::string& path, const Input& input) {
    // The folder part is the user's own path, followed; the file is made in it as any other.
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide) return failure(wide.error());
    const std::size_t cut = wide->find_last_of(L'\\');
    // With its separator, so that "\\?\C:\" stays the root.
    const std::wstring parent = wide->substr(0, cut + 1), leaf = wide->substr(cut + 1);
    Handle folder(::CreateFileW(parent.c_str(), folder_access, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return failure(windows::last_error());
    Result<Handle> created = create_fresh(folder.get(), leaf, input.identity());
    if (!created) return failure(created.error());
    return std::make_unique<DiskFile>(created.take());
}

Result<std::unique_ptr<Input>> open_replaced_file(const std::string& path, const Input& input) {
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide) return failure(wide.error());
    // Backup semantics open a folder too, so that it can be refused as one.
    Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const int error = windows::last_error();
        if (is_not_found(error)) return std::unique_ptr<Input>();
        return failure(error);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information)) return failure(windows::last_error());
    const DWORD attributes = information.dwFileAttributes;
    const FileIdentity identity = windows::identity_of(information);
    if (is_folder(attributes)) return failure(EISDIR);
    if (input.identity().same_as(identity)) return failure(error_output_is_input);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return std::unique_ptr<Input>();
    if (const int special = special_kind(file.get())) return failure(special);
    return windows::file_input(std::move(file), attributes, identity);
}

// What the rename of a staged file to the absolute `path` gives for the path itself: an
// empty path (which system_path leaves empty) names nothing; a name longer than its volume
// allows (the staged file's own name was cut to fit, so only the rename fails) is refused
// as a name Windows cannot hold (ERROR_INVALID_NAME; Wine says ERROR_FILE_NOT_FOUND, which
// reads the same). "." and "..", and a path that ends in "\", were made a folder's path by
// system_path: replace_refusal's.
int rename_path_error(const std::wstring& path) {
    if (path.empty()) return windows::error_from_code(ERROR_PATH_NOT_FOUND);
    const std::size_t name_at = path.find_last_of(L'\\') + 1;
    wchar_t volume[MAX_PATH + 1] = {};
    DWORD longest = 0;
    if (!::GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1) ||
        !::GetVolumeInformationW(volume, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0)) {
        return 0;
    }
    return path.size() - name_at > longest ? windows::error_from_code(ERROR_INVALID_NAME) : 0;
}

Status refuse_special_file(const std::string& path) {
    const Result<std::wstring> wide = windows::system_path(path);
    if (!wide || wide->empty()) return {};
    const Handle file(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return status_of(file ? special_kind(file.get()) : 0, quoted(path));
}

// The file gets the permissions any new file of the folder gets, whatever it is made as, not
// the input's read-only attribute: a game file copied from a disc is read-only, and its
// rebuilt copy must stay one that the next run, or the user's own move over the input, can
// replace.
Result<std::unique_ptr<StagedFile>> create_staged_file(const std::string& path, const Input& input,
                                                       std::vector<FileIdentity> kept, Staged made) {
    const Result<std::wstring> wide_output = windows::system_path(path);
    if (!wide_output) return failure(wide_output.error());
    const std::wstring& wide = *wide_output;
    kept.push_back(input.identity());
    // Refused now rather than after the whole file is written; the rest is seen at the commit.
    if (replace_refusal(wide, kept, made == Staged::from_input) == error_read_only_file) {
        return failure(error_read_only_file);
    }
    const std::wstring folder = wide.substr(0, wide.find_last_of(L'\\') + 1);
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    // The output's name, cut where the staged name would pass the longest a name may be.
    constexpr std::size_t longest_name = 255, added = 8;  // "." before, "." and 6 letters after
    std::uint64_t seed = ::GetTickCount64() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring temporary = folder + L"." + wide.substr(folder.size(), longest_name - added) + L".";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            temporary += letters[(seed >> 33) % 36];
        }
        Handle file(::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() == ERROR_FILE_EXISTS) continue;
        if (!file) return failure(windows::denied_or_read_only(windows::last_error(), folder));
        return std::make_unique<DiskStagedFile>(std::move(file), std::move(temporary), wide, std::move(kept), made);
    }
    return failure(EEXIST);
}

StagedFileCheck check_staged_file(const std::string& path, const Input& input, std::vector<FileIdentity> kept) {
    StagedFileCheck check;
    const Result<std::wstring> wide_output = windows::system_path(path);
    if (!wide_output) {
        check.create_error = wide_output.error();
        return check;
    }
    const std::wstring& wide = *wide_output;
    const std::wstring folder = wide.substr(0, wide.find_last_of(L'\\') + 1);
    // An empty path has its staged file made in the working directory: only its rename fails.
    const DWORD folder_attributes = wide.empty() ? FILE_ATTRIBUTE_DIRECTORY : ::GetFileAttributesW(folder.c_str());
    if (folder_attributes == INVALID_FILE_ATTRIBUTES) {
        check.create_error = windows::last_error();
        return check;
    }
    if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        check.create_error = ENOTDIR;
        return check;
    }
    kept.push_back(input.identity());
    check.commit_error = replace_refusal(wide, kept, true);
    if (!check.commit_error) check.commit_error = rename_path_error(wide);
    return check;
}

}  // namespace frame

// The recording output sides.
#include "recording.hpp"

#include <algorithm>
#include <cerrno>

namespace recording {
namespace {

// Keeps a tool's output in memory and serves its input from there. A RecordingFolder adds each
// folder and file asked for to one shared Recording, which must outlive it; the file object it
// returns later fills in its own entry. MemoryFile keeps the bytes themselves, and CountingInput
// counts reads and can make some fail.
class RecordingFile final : public frame::OutputFile {
public:
    RecordingFile(Recording& recording, std::size_t index) : recording_(recording), index_(index) {}
    frame::Status write(const char*, std::size_t) override {
        return frame::status_of(recording_.fill_error, {}, "write");
    }
    frame::FillResult copy(const frame::Input&, std::uint64_t offset, std::uint64_t length) override {
        // The entry is found by index because adding more files may move the vector's elements.
        RecordedFile& file = recording_.files[index_];
        file.offset = offset;
        file.sectors = length / frame::sector_size;
        file.filled = recording_.fill_error == 0;
        return {{}, frame::status_of(recording_.fill_error, {}, "write")};
    }
    frame::Status close() override { return {}; }

private:
    Recording& recording_;
    std::size_t index_;
};

}  // namespace

frame::Status MemoryFile::write_at(std::uint64_t position, const char* data, std::size_t count) {
    // A write past the end fills the gap with zeros; one inside leaves the bytes after it.
    if (bytes.size() < position + count) bytes.resize(static_cast<std::size_t>(position + count), '\0');
    if (count > 0) std::copy(data, data + count, bytes.begin() + static_cast<std::ptrdiff_t>(position));
    return {};
}

frame::FillResult MemoryFile::copy_at(std::uint64_t position, const frame::Input& input, std::uint64_t offset,
                                      std::uint64_t length) {
    // Comparing first keeps the subtraction from wrapping. For 100 bytes from offset 50 of an
    // 80-byte input, 30 are read, though the file still grows to hold all 100.
    const std::uint64_t present = offset < input.size() ? std::min(length, input.size() - offset) : 0;
    if (bytes.size() < position + length) bytes.resize(static_cast<std::size_t>(position + length), '\0');
    if (present == 0) return {};
    return {input.read_at(offset, bytes.data() + position, static_cast<std::size_t>(present)), {}};
}

frame::Status MemoryFile::resize(std::uint64_t size) {
    bytes.resize(static_cast<std::size_t>(size), '\0');
    return {};
}

std::FILE* null_stream() {
    static std::FILE* stream = std::fopen("/dev/null", "w");
    return stream;
}

bool is_single_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

// Recorded paths are joined with "/" on every system, so that a test reads one tree
// everywhere; messages show the system's separator (path_of).
std::string RecordingFolder::recorded_path(const std::string& name) const { return path() + "/" + name; }

frame::Result<std::unique_ptr<frame::OutputFolder>> RecordingFolder::folder(const std::string& name) {
    // An unsafe name is counted but still recorded, so the run goes on.
    if (!is_single_file_name(name)) ++recording_.unsafe_names;
    recording_.folders.push_back(recorded_path(name));
    return std::make_unique<RecordingFolder>(recorded_path(name), recording_);
}

frame::Result<std::unique_ptr<frame::OutputFile>> RecordingFolder::file(const std::string& name) {
    if (!is_single_file_name(name)) ++recording_.unsafe_names;
    recording_.files.push_back({recorded_path(name)});
    return std::make_unique<RecordingFile>(recording_, recording_.files.size() - 1);
}

frame::Status CountingInput::read_at(std::uint64_t position, void* destination, std::size_t count) const {
    ++reads;
    // A read of no bytes at the very end counts as outside too.
    if (position >= size() || count > size() - position) ++reads_outside;
    // With a failing range of [10, 20), 2 bytes at 8 succeed and 3 fail. The default empty range
    // at 0 fails nothing.
    if (position < failing_to && position + count > failing_from) return frame::failure(EIO, {}, "read");
    return bytes_.read_at(position, destination, count);
}

}  // namespace recording

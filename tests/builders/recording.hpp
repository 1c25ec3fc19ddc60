// Output sides that record what a tool would write instead of touching the filesystem,
// and an input that counts its reads: for in-process sweeps and fuzzers (no test framework).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.hpp"
#include "input.hpp"
#include "output.hpp"

namespace recording {

// A stream that drops what is written to it, for progress lines and messages.
std::FILE* null_stream();

// Whether `name` can only name a file directly inside its folder: checked here on its own
// terms, not through the tools' rule, so that a fault in that rule shows.
bool is_single_file_name(std::string_view name);

struct RecordedFile {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t sectors = 0;
    bool filled = false;
};

struct Recording {
    std::vector<std::string> folders;
    std::vector<RecordedFile> files;
    int unsafe_names = 0;  // names that reached the output side and could leave their folder
    int fill_error = 0;    // when nonzero, every fill's write fails with this errno
};

class RecordingFolder final : public frame::OutputFolder {
public:
    RecordingFolder(std::string path, Recording& recording) : OutputFolder(std::move(path)), recording_(recording) {}
    frame::Result<std::unique_ptr<frame::OutputFolder>> folder(const std::string& name) override;
    frame::Result<std::unique_ptr<frame::OutputFile>> file(const std::string& name) override;
    // Nothing is there before the run.
    frame::Result<std::unique_ptr<frame::OutputFile>> new_file(const std::string& name) override { return file(name); }
    frame::Result<std::unique_ptr<frame::Input>> earlier_file(const std::string&) override {
        return std::unique_ptr<frame::Input>();
    }
    frame::Status keep_as(const std::string&, const std::string&) override { return {}; }

private:
    std::string recorded_path(const std::string& name) const;

    Recording& recording_;
};

// Bytes in memory, with a count of the reads asked of it and of reads that did not lie
// wholly inside it. A read that touches [failing_from, failing_to) fails with EIO, as a
// bad sector would.
class CountingInput final : public frame::Input {
public:
    explicit CountingInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    frame::Status read_at(std::uint64_t position, void* destination, std::size_t count) const override;

    mutable std::uint64_t reads = 0;
    mutable std::uint64_t reads_outside = 0;
    std::uint64_t failing_from = 0, failing_to = 0;

private:
    frame::MemoryInput bytes_;
};

// A staged output file that keeps what is written, in `bytes`: what a disk file would hold.
class MemoryFile final : public frame::StagedFile {
public:
    std::string bytes;
    frame::Status write(const char* data, std::size_t count) override { return write_at(bytes.size(), data, count); }
    frame::FillResult copy(const frame::Input& input, std::uint64_t offset, std::uint64_t length) override {
        return copy_at(bytes.size(), input, offset, length);
    }
    frame::Status close() override { return {}; }
    frame::Status write_at(std::uint64_t position, const char* data, std::size_t count) override;
    frame::FillResult copy_at(std::uint64_t position, const frame::Input& input, std::uint64_t offset,
                              std::uint64_t length) override;
    frame::Status resize(std::uint64_t size) override;
    frame::Status commit() override { return {}; }
    frame::Status commit_keeping(const std::string&) override { return {}; }
    frame::Status commit_refusal() override { return {}; }
    frame::Result<std::unique_ptr<frame::Input>> written() override {
        return std::unique_ptr<frame::Input>(std::make_unique<frame::MemoryInput>(bytes));
    }
};

// Counts what is written without keeping it, so a dump of any size costs no memory. It
// has no buffer, so every write is counted.
class CountingSink final : public dumpers::ByteSink {
public:
    std::uint64_t writes = 0;
    std::uint64_t bytes = 0;

protected:
    void overflow(std::string_view text) override {
        ++writes;
        bytes += text.size();
    }
};

}  // namespace recording

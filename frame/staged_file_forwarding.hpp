// The part of a staged file that every system shares: writes, copies and resizing go
// straight to the system's own file. Each system adds how the file is committed under its
// path and removed when it is not.
#pragma once

#include <cstdint>
#include <utility>

#include "output.hpp"

namespace frame {

template <typename File>
class StagedFileForwarding : public StagedFile {
public:
    explicit StagedFileForwarding(File file) : file_(std::move(file)) {}

    Status write(const char* bytes, std::size_t count) override { return file_.write(bytes, count); }
    FillResult copy(const Input& input, std::uint64_t offset, std::uint64_t length) override {
        return file_.copy(input, offset, length);
    }
    Status close() override { return file_.close(); }
    Status write_at(std::uint64_t position, const char* bytes, std::size_t count) override {
        return file_.write_at(position, bytes, count);
    }
    FillResult copy_at(std::uint64_t position, const Input& input, std::uint64_t offset,
                       std::uint64_t length) override {
        return file_.copy_at(position, input, offset, length);
    }
    Status resize(std::uint64_t size) override { return file_.resize(size); }

protected:
    File file_;
};

}  // namespace frame

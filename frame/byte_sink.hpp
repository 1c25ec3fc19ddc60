// Where a text dump goes: a buffered file, or memory in tests and fuzzers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace frame {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Writes to a file descriptor in large pieces. The first failure is kept: later writes are
// dropped, and finish() reports it.
class FileWriter final : public ByteSink {
public:
    static constexpr std::size_t buffer_size = 256 * 1024;

    explicit FileWriter(int descriptor);
    void write(std::string_view bytes) override;
    // Writes what is buffered; returns 0 or the errno of the first failed write.
    int finish();

private:
    void flush();

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

}  // namespace frame

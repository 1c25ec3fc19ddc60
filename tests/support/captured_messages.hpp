// Messages a unit under test reports through its Diagnostics, read back as text.
#pragma once

#include <cstdio>
#include <string>

namespace support {

class CapturedMessages {
public:
    CapturedMessages() : file_(std::tmpfile()) {}
    ~CapturedMessages() {
        if (file_) std::fclose(file_);
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    // Where the unit writes (Diagnostics takes it).
    std::FILE* stream() const { return file_; }
    // Everything written so far.
    std::string text() const {
        std::string text;
        if (!file_) return text;
        std::fflush(file_);
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, got);
        return text;
    }

private:
    std::FILE* file_;
};

}  // namespace support

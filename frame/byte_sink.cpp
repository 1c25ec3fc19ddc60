// The buffered file writer.
#include "byte_sink.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "output.hpp"

namespace frame {
FileWriter::FileWriter(int descriptor) : descriptor_(descriptor), buffer_(new char[buffer_size]) {}

void FileWriter::flush() {
    if (used_ > 0 && !error_) error_ = write_all(descriptor_, buffer_.get(), used_);
    used_ = 0;
}

void FileWriter::write(std::string_view bytes) {
    if (error_ || bytes.empty()) return;  // an empty view may hold no pointer at all
    if (used_ + bytes.size() > buffer_size) {
        flush();
        if (bytes.size() >= buffer_size) {  // a long string goes straight through
            if (!error_) error_ = write_all(descriptor_, bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

int FileWriter::finish() {
    flush();
    return error_;
}

}  // namespace frame

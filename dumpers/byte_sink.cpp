// The buffered file writer.
#include "byte_sink.hpp"

namespace dumpers {

FileWriter::FileWriter(frame::OutputFile& file) : file_(file), buffer_(new char[buffer_size]) {
    next_ = buffer_.get();
    end_ = buffer_.get() + buffer_size;
}

void FileWriter::flush() {
    const std::size_t used = static_cast<std::size_t>(next_ - buffer_.get());
    if (used > 0 && !error_) error_ = file_.write(buffer_.get(), used);
    next_ = buffer_.get();  // after a failure, what is buffered is dropped
}

void FileWriter::overflow(std::string_view bytes) {
    flush();
    if (bytes.size() >= buffer_size) {  // a long string goes straight through
        if (!error_) error_ = file_.write(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
}

int FileWriter::finish() {
    flush();
    const int close_error = file_.close();
    return error_ ? error_ : close_error;
}

}  // namespace dumpers

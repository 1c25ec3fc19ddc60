// The buffered file writer.
#include "byte_sink.hpp"

namespace dumpers {

FileWriter::FileWriter(frame::OutputFile& file) : file_(file), buffer_(new char[buffer_size]) {
    next_ = buffer_.get();
    end_ = buffer_.get() + buffer_size;
}

void FileWriter::flush() {
    const std::size_t used = static_cast<std::size_t>(next_ - buffer_.get());
    if (used > 0 && status_) status_ = file_.write(buffer_.get(), used);
    next_ = buffer_.get();  // after a failure, what is buffered is dropped
}

void FileWriter::overflow(std::string_view bytes) {
    flush();
    if (bytes.size() >= buffer_size) {  // a long string goes straight through
        if (status_) status_ = file_.write(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
}

frame::Status FileWriter::finish() {
    flush();
    const frame::Status closed = file_.close();
    return status_ ? closed : status_;
}

}  // namespace dumpers

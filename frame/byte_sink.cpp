// The buffered file writer.
#include "byte_sink.hpp"

#include "output.hpp"

namespace frame {

FileWriter::FileWriter(int descriptor) : descriptor_(descriptor), buffer_(new char[buffer_size]) {
    next_ = buffer_.get();
    end_ = buffer_.get() + buffer_size;
}

void FileWriter::flush() {
    const std::size_t used = static_cast<std::size_t>(next_ - buffer_.get());
    if (used > 0 && !error_) error_ = write_all(descriptor_, buffer_.get(), used);
    next_ = buffer_.get();  // after a failure, what is buffered is dropped
}

void FileWriter::overflow(std::string_view bytes) {
    flush();
    if (bytes.size() >= buffer_size) {  // a long string goes straight through
        if (!error_) error_ = write_all(descriptor_, bytes.data(), bytes.size());
        return;
    }
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
}

int FileWriter::finish() {
    flush();
    return error_;
}

}  // namespace frame

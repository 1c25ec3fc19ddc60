// Large buffers for copies and comparisons, lent to one user at a time and kept for the
// next, so that threads copying at once each have their own without a new one per copy.
#pragma once

#include <cstddef>
#include "page_buffer.hpp"

namespace frame {

// How much of a file is read or written at a time where a whole copy buffer is not needed:
// the system calls cost little beside the bytes from here on, and with several threads
// at work each holds no more than this of its buffers.
constexpr std::size_t file_piece_size = 256 * 1024;

// Not a thread_local object: mingw-w64's emulated thread-local storage destroys those
// wrongly when a thread ends, which crashes the Windows programs.
class CopyBuffer {
public:
    static constexpr std::size_t size = 1024 * 1024;

    CopyBuffer();   // takes a kept buffer, or makes one
    ~CopyBuffer();  // keeps it for the next user
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;

    char* get() const { return reinterpret_cast<char*>(pages_[0].bytes); }

private:
    PageBuffer pages_;
};

}  // namespace frame

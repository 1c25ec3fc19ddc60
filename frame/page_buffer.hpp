// Memory that reads are made into: whole pages, starting on a page. The kernel copies a
// read several times more slowly into a buffer that starts a few bytes after the place in
// its page where the read starts, and a heap block starts 16 bytes into one; most reads
// here start on a sector, chunk or page boundary.
#pragma once

#include <cstddef>
#include <memory>

namespace frame {

constexpr std::size_t page_size = 4096;

struct alignas(page_size) Page {
    unsigned char bytes[page_size];
};

// Not filled in: a page counts in memory only once it is used.
using PageBuffer = std::unique_ptr<Page[]>;

// At least one page, so that the buffer has a first byte even when it is to hold none.
inline PageBuffer make_page_buffer(std::size_t bytes) {
    return PageBuffer(new Page[bytes == 0 ? 1 : (bytes + page_size - 1) / page_size]);
}

}  // namespace frame

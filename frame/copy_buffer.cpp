// The kept copy buffers.
#include "copy_buffer.hpp"

#include <mutex>
#include <vector>

namespace frame {
namespace {

std::mutex kept_mutex;
// Guarded by kept_mutex. It is never trimmed, so it grows to the most buffers in use at once.
std::vector<PageBuffer> kept;

}  // namespace

CopyBuffer::CopyBuffer() {
    {
        const std::lock_guard<std::mutex> lock(kept_mutex);
        if (!kept.empty()) {
            pages_ = std::move(kept.back());
            kept.pop_back();
        }
    }
    // Allocated after the lock is released, so other threads need not wait.
    if (!pages_) pages_ = make_page_buffer(size);
}

CopyBuffer::~CopyBuffer() {
    const std::lock_guard<std::mutex> lock(kept_mutex);
    kept.push_back(std::move(pages_));
}

}  // namespace frame

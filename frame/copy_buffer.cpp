// The kept copy buffers.
#include "copy_buffer.hpp"

#include <mutex>
#include <vector>

namespace frame {
namespace {

std::mutex kept_mutex;
std::vector<std::unique_ptr<char[]>> kept;

}  // namespace

CopyBuffer::CopyBuffer() {
    {
        const std::lock_guard<std::mutex> lock(kept_mutex);
        if (!kept.empty()) {
            bytes_ = std::move(kept.back());
            kept.pop_back();
        }
    }
    if (!bytes_) bytes_.reset(new char[size]);
}

CopyBuffer::~CopyBuffer() {
    const std::lock_guard<std::mutex> lock(kept_mutex);
    kept.push_back(std::move(bytes_));
}

}  // namespace frame

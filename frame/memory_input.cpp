// Positional reads from memory.
#include <cstring>

#include "errors.hpp"
#include "input.hpp"

namespace frame {

Status MemoryInput::read_at(std::uint64_t position, void* destination, std::size_t count) const {
    // Subtracting avoids a sum that could wrap: with 10 bytes, position 8 and count 3 fail, since
    // 3 > 2.
    if (position > bytes_.size() || count > bytes_.size() - position) return failure(error_input_shrank, {}, "read");
    if (count > 0) std::memcpy(destination, bytes_.data() + position, count);
    return {};
}

}  // namespace frame

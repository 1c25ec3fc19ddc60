// A hint that bytes will soon be read, for walks that read memory out of order.
#pragma once

#include <cstddef>

namespace dumpers {

// Asks the processor to bring the cache lines of [bytes, bytes + count) closer, without
// waiting for them. Strings read out of order from a buffer of some MiB would otherwise
// wait on memory one at a time; asked for some strings ahead, they arrive together. Only a
// hint: where the compiler offers none, it does nothing.
inline void prefetch(const void* bytes, std::size_t count) {
#if defined(__GNUC__) || defined(__clang__)
    constexpr std::size_t cache_line = 64;
    const char* const begin = static_cast<const char*>(bytes);
    for (std::size_t at = 0; at < count; at += cache_line) __builtin_prefetch(begin + at);
#else
    (void)bytes;
    (void)count;
#endif
}

}  // namespace dumpers

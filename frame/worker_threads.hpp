// Threads for work that may be shared out, started as far as the system gives them.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace frame {

// Up to `count` threads running `work`: fewer, or none, when no more can be had, so the
// caller does what is left itself (a thread of its own, or the serial path). The caller
// joins them.
std::vector<std::thread> start_threads(unsigned count, const std::function<void()>& work);

// How many workers an extractor uses: 4, and none (the serial path) on one processor.
// TOOLS_EXTRACT_WORKERS=1 chooses the serial path, for measuring it; nothing but the
// benchmark sets it.
unsigned extraction_workers();

// How many threads a packer compares a folder with its input on while one more copies the
// input: from three processors on, one fewer, so that the copy (one file, written by one
// thread at a time) always has one; on two, both; up to 4, and at least 1.
// TOOLS_EXTRACT_WORKERS chooses it too.
unsigned comparison_workers();

}  // namespace frame

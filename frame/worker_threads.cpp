// Starting threads without failing the run when the system has none to give.
#include "worker_threads.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace frame {
namespace {

constexpr unsigned max_workers = 4;

}  // namespace

unsigned extraction_workers() {
    if (const char* chosen = std::getenv("TOOLS_EXTRACT_WORKERS")) {
        const long workers = std::strtol(chosen, nullptr, 10);
        if (workers >= 1) return static_cast<unsigned>(std::min<long>(workers, max_workers));
    }
    const unsigned processors = std::thread::hardware_concurrency();  // 0 when not known
    return std::clamp(processors, 1u, max_workers);
}

std::vector<std::thread> start_threads(unsigned count, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    try {
        while (threads.size() < count) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: those there are share the work.
    }
    return threads;
}

}  // namespace frame

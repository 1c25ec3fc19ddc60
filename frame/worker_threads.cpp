// Starting threads without failing the run when the system has none to give.
#include "worker_threads.hpp"

#include "process_setup.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace frame {
namespace {

constexpr unsigned max_workers = 4;

// TOOLS_EXTRACT_WORKERS, or 0 when it is not set.
unsigned chosen_workers() {
    const char* chosen = std::getenv("TOOLS_EXTRACT_WORKERS");
    const long workers = chosen ? std::strtol(chosen, nullptr, 10) : 0;
    return workers >= 1 ? static_cast<unsigned>(std::min<long>(workers, max_workers)) : 0;
}

unsigned processors() {
    const unsigned usable = usable_processors();
    return usable > 0 ? usable : std::thread::hardware_concurrency();  // 0 when not known
}

}  // namespace

unsigned extraction_workers() {
    if (const unsigned chosen = chosen_workers()) return chosen;
    // A worker waits in the kernel for part of each file, so more workers than processors
    // keep them busy: on two, four took 0.89 of the time of two.
    return processors() > 1 ? max_workers : 1;
}

unsigned comparison_workers() {
    if (const unsigned chosen = chosen_workers()) return chosen;
    const unsigned all = processors();
    // On two, a second comparer gains more than a processor kept for the copy loses: an
    // image's 144 files compared 1.11 times as fast, an archive's 10,000 as fast or faster.
    return std::clamp(all > 2 ? all - 1 : all, 1u, max_workers);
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

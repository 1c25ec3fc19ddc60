// Starting threads without failing the run when the system has none to give.
#include "worker_threads.hpp"

#include <system_error>

namespace frame {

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

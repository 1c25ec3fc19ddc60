// The benchmark's plain copy program, the peer korbex is measured against: it makes the
// files a list names out of one input, creating them in order on one thread, and copies
// their bytes on four threads with copy_file_range at explicit offsets (no seek, no check
// of what is already there). Usage: copy_peer INPUT LIST, where each line of LIST is
// "OFFSET LENGTH PATH", the path relative to the working directory, its folders made as
// needed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int copying_threads = 4;
constexpr std::size_t most_open = 64;  // files created and not yet copied

struct Job {
    int output;
    std::uint64_t offset, length;
};

class Queue {
public:
    void push(Job job) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return jobs_.size() < most_open; });
        jobs_.push_back(job);
        ready_.notify_one();
    }
    // False once the queue is closed and empty.
    bool pop(Job& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
        if (jobs_.empty()) return false;
        job = jobs_.front();
        jobs_.pop_front();
        room_.notify_one();
        return true;
    }
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Job> jobs_;
    bool closed_ = false;
};

bool copy(int input, const Job& job) {
    auto from = static_cast<loff_t>(job.offset);
    loff_t to = 0;
    for (std::uint64_t left = job.length; left > 0;) {
        const ssize_t copied = ::copy_file_range(input, &from, job.output, &to, left, 0);
        if (copied <= 0) return false;
        left -= static_cast<std::uint64_t>(copied);
    }
    return ::close(job.output) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_peer INPUT LIST\n");
        return 2;
    }
    const int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    std::ifstream list(argv[2]);
    if (input < 0 || !list) {
        std::fprintf(stderr, "copy_peer: cannot open the input or the list\n");
        return 1;
    }
    Queue queue;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < copying_threads; ++i) {
        threads.emplace_back([&] {
            for (Job job; queue.pop(job);) {
                if (!copy(input, job)) failed = true;
            }
        });
    }
    std::string made_folder;
    std::uint64_t offset = 0, length = 0;
    std::string path;
    while (list >> offset >> length && std::getline(list >> std::ws, path)) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder != made_folder) {
            std::filesystem::create_directories(folder);
            made_folder = folder;
        }
        const int output = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (output < 0) {
            failed = true;
            break;
        }
        queue.push({output, offset, length});
    }
    queue.close();
    for (std::thread& thread : threads) thread.join();
    if (failed) std::fprintf(stderr, "copy_peer: a file could not be made\n");
    return failed ? 1 : 0;
}

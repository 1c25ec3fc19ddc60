// The ordered extraction.
#include "extraction.hpp"

#include <algorithm>
#include <cstdlib>
#include "console.hpp"
#include "file_name.hpp"
#include "letter_case.hpp"
#include "worker_threads.hpp"

namespace extract {
namespace {

// Slots free only in walk order, so one large file at the head of the ring holds the walk
// back until it is done: enough slots that the other workers always have files to take
// meanwhile (with 8, workers stood idle behind it on two processors).
constexpr std::size_t slots_per_worker = 32;

// Names that a file system may take for one: compared without case, as Windows and macOS
// do by default, so that such files are never written at once.
std::string output_key(const std::string& path) { return frame::lower_case(path); }

// The names that name one file on this system, as the namesake rule compares them. The
// rule writes one entry of each; an input changed between the walk that named its entries
// and this one may still give two, and the later then replaces the file this run made.
std::string made_key(const frame::OutputFolder& folder, const std::string& name) {
    return folder.path() + '/' + frame::file_name_key(name);
}

}  // namespace

Extraction::Extraction(const frame::Input& input, std::FILE* progress, frame::Diagnostics& diagnostics,
                       unsigned workers)
    : input_(input), progress_(progress), diagnostics_(diagnostics) {
    if (workers <= 1) return;  // the serial path
    ring_.resize(workers * slots_per_worker);
    // As many workers as there are; with none, the serial path.
    workers_ = frame::start_threads(workers, [this] { work(); });
}

Extraction::~Extraction() { finish(); }

void Extraction::show(const ExtractedFile& file, const FileOutcome& outcome) {
    // Counted even after a stop: the backup was made all the same.
    if (!outcome.kept.empty() && kept_++ == 0) first_kept_ = outcome.kept;
    if (stopped_) return;
    if (outcome.created) frame::print(progress_, file.progress_line);
    for (const Report& report : outcome.reports) diagnostics_.warn(report.what, report.why);
    if (outcome.disk_full) stopped_ = true;
}

void Extraction::post(FileOutcome outcome, ExtractedFile file) {
    if (workers_.empty()) return show(file, outcome);
    std::unique_lock<std::mutex> lock(mutex_);
    Slot slot;
    slot.state = Slot::done;
    slot.file = std::move(file);
    const bool stops = outcome.disk_full;
    slot.outcome = std::move(outcome);
    add(lock, std::move(slot));
    // A stop is known for sure once everything before it is shown.
    if (stops) {
        for (show_done(lock); count_ > 0; show_done(lock)) wait_for(lock, head_);
    }
    show_done(lock);
}

void Extraction::warn(std::string what, std::string why) {
    FileOutcome outcome;
    outcome.reports.push_back({std::move(what), std::move(why)});
    post(std::move(outcome));
}

bool Extraction::folder_not_made(const std::string& path, int error, const char* consequence) {
    FileOutcome outcome;
    outcome.reports.push_back(not_made(frame::failure(error, frame::quoted(path), "create directory"), consequence));
    outcome.disk_full = frame::is_out_of_space(error);
    post(std::move(outcome));
    return !stopped_;
}

Extraction::Made Extraction::make(const std::shared_ptr<frame::OutputFolder>& folder, const ExtractedFile& file,
                                  bool replaces_own, bool print_at_once) {
    Made made;
    FileOutcome& outcome = made.outcome;
    const std::unique_ptr<frame::OutputFile> output = create_extracted(input_, file, *folder, replaces_own, outcome);
    made.at_name = output || outcome.created;
    if (output) {
        if (print_at_once) {
            frame::print(progress_, file.progress_line);  // the file exists; its data follows
            outcome.created = false;                      // its line is printed already
        }
        fill_extracted(input_, file, *folder, *output, outcome);
    }
    return made;
}

bool Extraction::extract(const std::shared_ptr<frame::OutputFolder>& folder, ExtractedFile file) {
    if (file.replaced) {
        if (stopped_) return false;
        FileOutcome outcome;
        outcome.created = true;
        post(std::move(outcome), std::move(file));
        return !stopped_;
    }
    if (workers_.empty()) {
        if (stopped_) return false;
        const std::string key = made_key(*folder, file.name);
        const Made made = make(folder, file, made_.count(key) > 0, true);
        if (made.at_name) made_.insert(key);
        show(file, made.outcome);
        return !stopped_;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    Slot slot;
    slot.key = output_key(folder->path_of(file.name));
    // An earlier entry of the same name must be done first, so this one replaces it.
    const auto same_name_in_flight = [&] {
        for (std::size_t i = 0; i < count_; ++i) {
            const std::size_t index = (head_ + i) % ring_.size();
            if (ring_[index].state == Slot::queued && ring_[index].key == slot.key) return index;
        }
        return nobody;
    };
    show_done(lock);
    for (std::size_t earlier; !stopped_ && (earlier = same_name_in_flight()) != nobody; show_done(lock)) {
        wait_for(lock, earlier);
    }
    if (stopped_) return false;
    slot.state = Slot::queued;
    slot.folder = folder;
    slot.file = std::move(file);
    queue_.push_back(add(lock, std::move(slot)));
    work_ready_.notify_one();
    show_done(lock);
    return !stopped_;
}

std::size_t Extraction::add(std::unique_lock<std::mutex>& lock, Slot slot) {
    for (show_done(lock); count_ == ring_.size(); show_done(lock)) wait_for(lock, head_);
    const std::size_t index = (head_ + count_++) % ring_.size();
    ring_[index] = std::move(slot);
    return index;
}

void Extraction::show_done(std::unique_lock<std::mutex>& lock) {
    while (count_ > 0 && ring_[head_].state == Slot::done) {
        Slot slot = std::move(ring_[head_]);
        ring_[head_] = Slot();
        head_ = (head_ + 1) % ring_.size();
        --count_;
        lock.unlock();
        show(slot.file, slot.outcome);
        lock.lock();
    }
}

void Extraction::wait_for(std::unique_lock<std::mutex>& lock, std::size_t index) {
    awaited_ = index;
    slot_done_.wait(lock, [&] { return ring_[index].state == Slot::done; });
    awaited_ = nobody;
}

void Extraction::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [&] { return quitting_ || queue_next_ < queue_.size(); });
        if (queue_next_ == queue_.size()) return;  // quitting, and nothing left
        const std::size_t index = queue_[queue_next_++];
        if (queue_next_ == queue_.size()) {
            queue_.clear();
            queue_next_ = 0;
        }
        Slot& slot = ring_[index];
        FileOutcome outcome;
        if (!stopped_) {
            // An earlier entry of the same name is done by now (extract waits for it).
            const std::string key = made_key(*slot.folder, slot.file.name);
            const bool replaces_own = made_.count(key) > 0;
            lock.unlock();
            Made made = make(slot.folder, slot.file, replaces_own, false);
            lock.lock();
            if (made.at_name) made_.insert(key);
            outcome = std::move(made.outcome);
        }
        slot.outcome = std::move(outcome);
        slot.state = Slot::done;
        if (index == awaited_) slot_done_.notify_one();
    }
}

void Extraction::report_kept(const std::string& top, const char* source) {
    if (kept_ == 0) return;
    // The first one's path from the top folder down, which all of them are in.
    const std::string first =
        first_kept_.compare(0, top.size(), top) == 0 ? first_kept_.substr(top.size() + 1) : first_kept_;
    const bool one = kept_ == 1;
    diagnostics_.note(std::to_string(kept_) + (one ? " file in " : " files in ") + frame::quoted(top) +
                      " differed from " + source + (one ? " and is" : " and are") +
                      " kept as \"<name>~\" (the first: " + frame::quoted(first) + "); rename " + (one ? "it" : "one") +
                      " back to keep it");
}

void Extraction::finish() {
    if (workers_.empty()) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (show_done(lock); count_ > 0; show_done(lock)) wait_for(lock, head_);
        quitting_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

}  // namespace extract

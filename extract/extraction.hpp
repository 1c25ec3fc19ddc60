// An extractor's run: files created and filled one at a time, or by a few worker threads,
// with everything shown exactly as one at a time would show it.
//
// The walk stays on the calling thread: it makes the folders, in order, and hands each
// file over with its sequence number (its place in the walk). Workers create and fill the
// files; each entry's progress line and messages wait in a bounded ring of slots and are
// printed in walk order once its file is done, so standard output, standard error and the
// exit status are those of a serial run. An entry that a later one of its name replaces
// (namesakes.hpp) is not written: its progress line is printed in its turn all the same,
// one line an entry. A file whose name an earlier entry is still writing (names alike to a
// file system blind to case) waits for it, so the later one still replaces it.
//
// An earlier file at a file's name is compared with the entry and kept as its backup when
// it differs (create_extracted), unless this run wrote it: a later entry of the same name
// replaces the earlier entry's file without a backup.
//
// A full disk stops the run at the entry that met it, as a serial run does; entries after
// it that workers had already begun may then exist on disk (whole, or cut short by the
// full disk), but nothing of theirs is printed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "diagnostics.hpp"
#include "extract_file.hpp"
#include "input.hpp"
#include "output.hpp"

namespace extract {

class Extraction {
public:
    Extraction(const frame::Input& input, std::FILE* progress, frame::Diagnostics& diagnostics, unsigned workers);
    ~Extraction();
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    // A message of the walk's own, shown in walk order.
    void warn(std::string what, std::string why);
    // A folder that could not be made; returns false when that stops the run (disk full).
    bool folder_not_made(const std::string& path, int error, const char* consequence);
    // Extracts `file` into `folder`, or only shows its progress line when a later entry
    // replaces it; returns false once the run has stopped.
    bool extract(const std::shared_ptr<frame::OutputFolder>& folder, ExtractedFile file);
    // Waits for every file and shows what is left.
    void finish();
    // Once finished: says how many earlier files in the top folder `top` (the folder of
    // the files) differed from `source` ("the archive") and were kept, if any.
    void report_kept(const std::string& top, const char* source);

private:
    struct Slot {
        enum State { free, queued, done } state = free;
        std::shared_ptr<frame::OutputFolder> folder;  // null for a message of the walk's own
        ExtractedFile file;
        std::string key;  // the output's path, for files of the same name
        FileOutcome outcome;
    };

    void show(const ExtractedFile& file, const FileOutcome& outcome);
    // What making one file came to, and whether the entry's file is now at its name.
    struct Made {
        FileOutcome outcome;
        bool at_name = false;
    };
    // Creates and fills `file`, replacing without a backup a file that this run made at
    // its name (`replaces_own`); on the walk's own thread, which prints the progress line
    // as soon as the file exists (`print_at_once`), or a worker's.
    Made make(const std::shared_ptr<frame::OutputFolder>& folder, const ExtractedFile& file, bool replaces_own,
              bool print_at_once);
    // Shows an outcome of the walk's own in walk order, with the progress line of `file`
    // when it says the file is created.
    void post(FileOutcome outcome, ExtractedFile file = {});
    // Adds a slot in walk order, waiting for room; returns its index.
    std::size_t add(std::unique_lock<std::mutex>& lock, Slot slot);
    // Shows the done slots at the head of the ring, in order; the lock is released while
    // printing.
    void show_done(std::unique_lock<std::mutex>& lock);
    // Waits until the slot `index` is done; only that wakes the walk, so a worker's file
    // costs the walk no wake-up unless the walk waits for it.
    void wait_for(std::unique_lock<std::mutex>& lock, std::size_t index);
    void work();

    const frame::Input& input_;
    std::FILE* progress_;
    frame::Diagnostics& diagnostics_;
    std::atomic<bool> stopped_{false};  // a full disk was shown: nothing more is done or shown
    // The files this run made, by folder and name key (file_name_key); guarded by mutex_
    // when there are workers.
    std::unordered_set<std::string> made_;
    std::size_t kept_ = 0;  // earlier files kept as backups, in walk order
    std::string first_kept_;

    // The ring and the workers, when there are any.
    std::mutex mutex_;
    std::condition_variable work_ready_, slot_done_;
    std::vector<Slot> ring_;
    std::size_t head_ = 0, count_ = 0;  // the oldest slot, and how many are in use
    static constexpr std::size_t nobody = ~std::size_t{0};
    std::size_t awaited_ = nobody;    // the slot the walk waits for
    std::vector<std::size_t> queue_;  // queued slots, oldest first
    std::size_t queue_next_ = 0;
    bool quitting_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace extract

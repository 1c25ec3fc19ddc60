// Printing, with the first failure on the run's output kept; and when a window waits.
#include "console.hpp"

#include "process_setup.hpp"

namespace frame {
namespace {

std::FILE* run_output = stdout;
// Holds only the earliest failure; it goes back to 0 when set_run_output names a stream.
int first_output_error = 0;

void note_failure(std::FILE* stream) {
    // Failures on other streams, such as diagnostics printed elsewhere, are not counted against
    // the run's output.
    if (stream == run_output && first_output_error == 0) first_output_error = stream_write_error();
}

}  // namespace

void print(std::FILE* stream, std::string_view text) {
    // Cleared first so that an error left by an earlier call is not taken for this write's.
    clear_stream_error();
    if (!write_text(stream, text)) note_failure(stream);
}

std::FILE* set_run_output(std::FILE* out) {
    std::FILE* const before = run_output;
    run_output = out;
    first_output_error = 0;
    return before;
}

Status flush_run_output() {
    clear_stream_error();
    // The stream's error flag is checked too, because a flush can succeed after an earlier write
    // was lost. A failure already kept is not replaced, so repeated flushes report the same one.
    if (std::fflush(run_output) != 0 || std::ferror(run_output)) note_failure(run_output);
    return status_of(first_output_error, "standard output", "write");
}

int run_output_error() { return first_output_error; }

bool keeps_window_open(const RunEnd& end) {
    if (!end.own_console || !end.input_is_console) return false;
    return end.status != 0 || end.wrote_to_error || end.without_input || end.turned_away;
}

namespace {

// Counts of 1, 2 and 0 build "1 note, 2 warnings": a zero adds nothing, not even a comma.
void add_count(std::string& text, int count, const char* one, const char* many) {
    if (count == 0) return;
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string waiting_summary(std::string_view tool, const Reported& reported) {
    std::string counts;
    add_count(counts, reported.notes, "note", "notes");
    add_count(counts, reported.warnings, "warning", "warnings");
    add_count(counts, reported.errors, "error", "errors");
    // Reported messages take precedence; the turn-away line is used only when all three counts are
    // zero.
    if (!counts.empty()) return std::string(tool) + ": " + counts + "; the first: " + reported.first;
    std::string line = reported.turned_away;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace frame

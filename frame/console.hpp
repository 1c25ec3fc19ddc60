// Standard output (or the stream a caller hands the entry in its place): the one way the
// tools' own lines (banners, progress lines, rejection messages) are printed. A failed write
// never stops the run: the first one is kept, and the entry reports it once at the end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "diagnostics.hpp"

namespace frame {

// Writes `text` to `stream` as it is (to a console on Windows, as the same characters:
// process_setup.hpp's write_text).
void print(std::FILE* stream, std::string_view text);

// Makes `out` the run's output: the stream the run prints its lines to, whose first failed
// write is kept (standard output until the entry names one). A failure kept for the stream
// before is forgotten; returns that stream.
std::FILE* set_run_output(std::FILE* out);

// The error of the first write to the run's output that failed so far, or 0, without a
// flush: what is still held in its buffer has not been tried.
int run_output_error();

// Flushes the run's output; fails with the first write to it that failed so far, named
// ("standard output", "write", as the run's output is to the tool).
Status flush_run_output();

// What the end of a run is decided on: where it ran and what it left to read.
struct RunEnd {
    bool own_console = false;       // the console is the tool's alone: its window closes when it ends
    bool input_is_console = false;  // standard input reads from that console, so Enter can be read
    int status = 0;
    bool wrote_to_error = false;  // something was written to standard error
    bool without_input = false;   // started without an input: the banner was all it printed
    bool turned_away = false;     // the input was turned away: one line on standard output, status 0
};

// Whether the window waits for Enter before it closes: only a console of the tool's own
// (started from Explorer, a file dropped on it) that standard input reads, and only when
// there is something to read in it: a status other than 0, a message, the banner, or the
// line that turned the input away (which would otherwise flash by with status 0). In a
// console the user opened, other programs share it and it stays open anyway; with
// standard input redirected nobody could press Enter.
bool keeps_window_open(const RunEnd& end);

// That line, without its line end: "korbex: 1 note, 2 warnings; the first: <message>", or
// the turn-away line as it was printed; empty when there is nothing to tell.
std::string waiting_summary(std::string_view tool, const Reported& reported);

// The line that asks for Enter, on standard error.
inline constexpr std::string_view press_enter_prompt = "Press Enter to close this window.";

}  // namespace frame

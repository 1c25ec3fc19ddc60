// How a run reports trouble: "tool: what: why" on standard error, and its exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "errors.hpp"

namespace frame {

// Exit statuses shared by the four tools.
enum ExitStatus : int {
    exit_ok = 0,          // everything was written (or the input was turned away)
    exit_incomplete = 1,  // the run finished, but something could not be written or read
    exit_failed = 2,      // nothing could be done
};

// What a run reported on standard error, told again in one line before the window waits:
// after a long run the messages that made it wait have scrolled far up.
struct Reported {
    int notes = 0, warnings = 0, errors = 0;
    std::string first;        // the first message, without "tool: "
    std::string turned_away;  // the line that turned the input away, if one did
};

class Diagnostics {
public:
    // Messages go to `out` (the entry's standard error)...
    Diagnostics(const char* tool, std::FILE* out) : tool_(tool), out_(out) {}
    // ...or are kept in `kept`, line after line, for the caller to read.
    Diagnostics(const char* tool, std::string& kept) : tool_(tool), kept_(&kept) {}

    // Something worth knowing that is no fault: the status stays as it is.
    void note(std::string_view what, std::string_view why);
    // The same for a message that names no one thing: "tool: message".
    void note(std::string_view message);
    // Something could not be written; the run goes on and ends with exit_incomplete.
    void warn(std::string_view what, std::string_view why);
    // Nothing can be done: reports and returns exit_failed for the caller to return.
    int fail(std::string_view what, std::string_view why);
    // The same for a failure, named (what failed, and its failure_text), with `more` after.
    void warn(const Failure& failed, std::string_view more = {});
    int fail(const Failure& failed, std::string_view more = {});

    // The input was turned away with `line`, printed on standard output as the format's
    // tools always did: no fault, but the reason a window that would close must wait.
    void turned_away(std::string_view line) { reported_.turned_away = line; }

    int status() const { return status_; }
    // How many things were reported: nothing was written to standard error when 0.
    int reported() const { return reported_.notes + reported_.warnings + reported_.errors; }
    // What was reported, counted by kind, with the first message.
    const Reported& summary() const { return reported_; }
    const char* tool() const { return tool_; }

private:
    void report(std::string_view message, int& kind);

    const char* tool_;
    std::FILE* out_ = nullptr;
    std::string* kept_ = nullptr;
    int status_ = exit_ok;
    Reported reported_;
};

// Bytes made safe to show on a terminal: a printable character of valid UTF-8 stays as it
// is; a control character (C0, DEL, C1) and every byte that is not valid UTF-8 is written
// \xNN (two lowercase hex digits), byte by byte, and so is each character of `as_hex`;
// each of `after_backslash` is written after a backslash.
std::string escaped_bytes(std::string_view bytes, std::string_view as_hex, std::string_view after_backslash);

// Bytes from an input (or a path), made safe to show on a terminal, in double quotes: a
// printable character of valid UTF-8 stays as it is; a control character (C0, DEL, C1) and
// every byte that is not valid UTF-8 is written \xNN, byte by byte. The double quote is
// escaped as \", and so is the backslash as \\ where a name may hold one (so that a name
// holding "\x09" is told from one holding a tab); on Windows, where it separates folders
// and no name holds one, it stays as written.
std::string quoted(std::string_view bytes);

}  // namespace frame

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

class Diagnostics {
public:
    explicit Diagnostics(const char* tool, std::FILE* out = stderr) : tool_(tool), out_(out) {}

    // Something worth knowing that is no fault: the status stays as it is.
    void note(std::string_view what, std::string_view why);
    // Something could not be written; the run goes on and ends with exit_incomplete.
    void warn(std::string_view what, std::string_view why);
    // Nothing can be done: reports and returns exit_failed for the caller to return.
    int fail(std::string_view what, std::string_view why);

    int status() const { return status_; }
    // How many things were reported.
    int reported() const { return reported_; }

private:
    void report(std::string_view what, std::string_view why);

    const char* tool_;
    std::FILE* out_;
    int status_ = exit_ok;
    int reported_ = 0;
};

// Bytes from an input (or a path), made safe to show on a terminal: printable ASCII stays, every
// other byte (and the backslash and double quote) is escaped. Surrounded by double quotes.
std::string quoted(std::string_view bytes);

}  // namespace frame

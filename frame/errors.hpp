// Error values: a system's own (errno on POSIX), or one of ours, which are negative.
#pragma once

#include <string>

#include "result.hpp"

namespace frame {

// An output would have replaced the input being read.
constexpr int error_output_is_input = -1;
// The input ended before the size it had when it was opened.
constexpr int error_input_shrank = -2;
// A record or string lies wholly or partly past the end of the input.
constexpr int error_cut_off = -3;
// A folder inside a tool's own output exists as a symbolic link: never entered.
constexpr int error_folder_is_link = -4;
// A file a tool reads from a folder is a symbolic link: never read through.
constexpr int error_file_is_link = -5;
// What sits at a file's name in a folder a tool reads is not a regular file.
constexpr int error_not_regular_file = -6;
// A file was replaced, or changed its size, between two reads of one run.
constexpr int error_file_changed = -7;
// Another program holds the file open and will not share it (Windows): it cannot be
// replaced or removed until that program closes it.
constexpr int error_open_elsewhere = -8;
// A file at an output's name has the read-only attribute (Windows): it is refused, not
// replaced, as the system's own programs refuse it.
constexpr int error_read_only_file = -9;
// What sits at an output's name is a device, a FIFO or a socket: never replaced, since
// removing its node breaks what uses it, and writing to it is not making a file.
constexpr int error_is_device = -10;
constexpr int error_is_fifo = -11;
constexpr int error_is_socket = -12;

// The text of an error value, for messages.
std::string error_text(int error);

// Why a call failed, as its message says it after "what: ": "cannot <verb>: <text>", or
// the text alone for a failure without a verb and for a read cut off by the end of the
// input, which says by itself what happened.
std::string failure_text(const Failure& failed);

// What a failed read of a record says: "cut off by the end of the input", or
// "cannot read: <why>".
std::string read_fault_text(int error);

// A file or folder that is not there (no such file, or no such folder on its path).
bool is_not_found(int error);

// A write that failed because the disk or the user's quota is full: no later output can
// fare better, so the run stops.
bool is_out_of_space(int error);

// The system's own text for one of its error values (the platform layer's).
std::string system_error_text(int error);

}  // namespace frame

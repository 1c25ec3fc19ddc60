// What the platform sets up for the whole process before a tool's work begins.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"

namespace frame {

// Makes failed writes fail as writes, with no signal to end the run (POSIX), and standard
// output and error print lines as the system's console programs do.
void set_up_process();

// The program's arguments as the frame takes them, the program first: as the system gave
// them on POSIX; on Windows from the UTF-16 command line, in UTF-8, so that a path in any
// script arrives whole.
std::vector<std::string> program_arguments(int argc, char** argv);

// Whether `argument` asks for help in the system's own way besides "--help" and "-h": "/?"
// on Windows; nothing on POSIX, where "/?" is a path.
bool is_system_help_option(const std::string& argument);

// Forgets the last error, before a write to a standard stream; then gives the error of
// that write when it failed (EIO when the system named none): errno on POSIX; on Windows
// the system's own code, which the C runtime's errno does not keep (a closed pipe reads
// there as "invalid argument").
void clear_stream_error();
int stream_write_error();

// Writes `text` (UTF-8) to `stream`; returns whether all of it was written. On Windows a
// console gets it as UTF-16 (line ends as CR LF), so that every name shows as written
// whatever the console's code page; a file or a pipe gets the bytes through the C
// runtime, as everywhere.
bool write_text(std::FILE* stream, std::string_view text);

// The end of a run: when keeps_window_open (console.hpp) says so for a run that ended as
// `end` tells (where it ran is found here), prints `summary` (unless empty) and a line
// that asks for Enter on standard error, and waits for it. Only Windows gives a program a
// console of its own; on POSIX this does nothing.
void hold_window_at_end(RunEnd end, const std::string& summary);

// How many processors the process may run on (a run pinned to two has two, however many
// the machine has), or 0 when the system does not say.
unsigned usable_processors();

}  // namespace frame

// What the platform sets up for the whole process before a tool's work begins.
#pragma once

#include <string>
#include <vector>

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

}  // namespace frame

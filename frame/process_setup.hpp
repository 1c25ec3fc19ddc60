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

}  // namespace frame

// What the platform sets up for the whole process before a tool's work begins.
#pragma once

namespace frame {

// Makes failed writes fail as writes: no signal ends the run.
void set_up_process();

}  // namespace frame

// --check: a tool of the way back reports what its run would do and writes nothing.
#pragma once

#include "request.hpp"

namespace rebuild {

inline constexpr frame::Option check_option =
    frame::switch_option("--check", "report what the run would do, and write nothing", "nothing written (--check)\n");

}  // namespace rebuild

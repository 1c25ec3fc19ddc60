// POSIX error values.
#include <cerrno>
#include <cstring>

#include "errors.hpp"

namespace frame {

std::string system_error_text(int error) { return std::strerror(error); }

bool is_out_of_space(int error) {
#ifdef EDQUOT
    // A used-up quota counts as out of space too, though the disk itself may have room.
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

}  // namespace frame

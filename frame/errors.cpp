// Texts of our own error values; the system's come from the platform layer.
#include "errors.hpp"

#include <cerrno>

namespace frame {

// Turns error values into the words of a message. Our own negative values have their texts here,
// and any other value goes to system_error_text. failure_text puts the failed action in front, and
// read_fault_text is that same path with the verb fixed to "read".
std::string error_text(int error) {
    switch (error) {
        case error_output_is_input:
            return "is the input file being read";
        case error_input_shrank:
            return "the input ended before the size it had when opened";
        case error_cut_off:
            return "cut off by the end of the input";
        case error_folder_is_link:
            return "is a symbolic link, not entered";
        case error_file_is_link:
            return "is a symbolic link";
        case error_not_regular_file:
            return "not a regular file";
        case error_file_changed:
            return "changed while the run read it";
        case error_open_elsewhere:
            return "is open in another program";
        case error_read_only_file:
            return "is marked read-only, not replaced";
        case error_is_device:
            return "is a device, not replaced";
        case error_is_fifo:
            return "is a FIFO, not replaced";
        case error_is_socket:
            return "is a socket, not replaced";
        default:
            return system_error_text(error);
    }
}

// Each platform maps its own value for a missing file or folder to ENOENT.
bool is_not_found(int error) { return error == ENOENT; }

std::string failure_text(const Failure& failed) {
    // The cut-off error is tested apart from the verb, because read_fault_text always passes one.
    // So error_cut_off gives "cut off by the end of the input" alone, while error_input_shrank
    // with "read" gives "cannot read: the input ended before the size it had when opened".
    if (failed.verb.empty() || failed.error == error_cut_off) return error_text(failed.error);
    return "cannot " + std::string(failed.verb) + ": " + error_text(failed.error);
}

std::string read_fault_text(int error) { return failure_text(failure(error, {}, "read")); }

}  // namespace frame

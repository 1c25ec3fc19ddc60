// Printing, with the first failure on standard output kept.
#include "console.hpp"

#include <cerrno>

namespace frame {
namespace {

int standard_output_error = 0;

void note_failure(std::FILE* stream) {
    if (stream == stdout && standard_output_error == 0) standard_output_error = errno ? errno : EIO;
}

}  // namespace

void print(std::FILE* stream, std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) note_failure(stream);
}

int flush_standard_output() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_failure(stdout);
    return standard_output_error;
}

}  // namespace frame

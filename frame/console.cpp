// Printing, with the first failure on standard output kept.
#include "console.hpp"

#include "process_setup.hpp"

namespace frame {
namespace {

int standard_output_error = 0;

void note_failure(std::FILE* stream) {
    if (stream == stdout && standard_output_error == 0) standard_output_error = stream_write_error();
}

}  // namespace

void print(std::FILE* stream, std::string_view text) {
    clear_stream_error();
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) note_failure(stream);
}

int flush_standard_output() {
    clear_stream_error();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_failure(stdout);
    return standard_output_error;
}

}  // namespace frame

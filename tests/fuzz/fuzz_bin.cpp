// Fuzzes the .bin acceptance test and block walk, writing the dump to a counting sink.
#include "bin_script.hpp"
#include "fuzz_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_script(dumpers::bin_format, data, size);
}

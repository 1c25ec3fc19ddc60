// Fuzzes the .ctd acceptance test and block walk, writing the dump to a counting sink.
#include "ctd_script.hpp"
#include "fuzz_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_script(dumpers::ctd_format, data, size);
}

// Fuzzes the archive walk and its extraction, with an output side that records.
#include <cstdint>
#include <string_view>

#include "extract_archive.hpp"
#include "fuzz_check.hpp"
#include "recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    recording::CountingInput input({reinterpret_cast<const char*>(data), size});
    recording::Recording recorded;
    recording::RecordingFolder root("base", recorded);
    frame::Diagnostics diagnostics("korbex", recording::null_stream());
    archive::extract_archive(input, "fuzz.dat", root, recording::null_stream(), diagnostics);

    FUZZ_CHECK(recorded.unsafe_names == 0);
    FUZZ_CHECK(input.reads_outside == 0);
    // Every table and entry gives a folder, a file or a message; reads keep pace with them.
    const std::uint64_t results =
        recorded.folders.size() + recorded.files.size() + static_cast<std::uint64_t>(diagnostics.reported());
    FUZZ_CHECK(input.reads <= 4 * results + 4);
    for (const recording::RecordedFile& file : recorded.files) FUZZ_CHECK(file.filled);
    return 0;
}

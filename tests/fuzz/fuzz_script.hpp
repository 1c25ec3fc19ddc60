// The body shared by the two script fuzz targets.
#pragma once

#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "recording.hpp"
#include "script_format.hpp"

inline int fuzz_script(const dumpers::ScriptFormat& format, const std::uint8_t* data, std::size_t size) {
    recording::CountingInput input({reinterpret_cast<const char*>(data), size});
    const frame::Result<bool> accepted = format.accepts(input);
    if (!accepted || !*accepted) return 0;
    recording::CountingSink sink;
    dumpers::TextDump dump(sink);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    dumpers::dump_blocks(input, "fuzz", format, dump, diagnostics);

    FUZZ_CHECK(input.reads_outside == 0);
    // Every section and string is written; reads keep pace with what is written.
    FUZZ_CHECK(input.reads <= sink.writes + 4);
    return 0;
}

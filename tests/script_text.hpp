// The text dump of a script in memory, for the unit tests of the dump and of the inserters.
#pragma once

#include <string>

#include "recording.hpp"
#include "script_format.hpp"
#include "text_dump.hpp"

namespace support {

// What the dumper of `format` writes for `script`; its messages are dropped.
inline std::string script_text(const dumpers::ScriptFormat& format, const std::string& script) {
    frame::MemoryInput input(script);
    dumpers::StringSink sink;
    dumpers::TextDump dump(sink);
    frame::Diagnostics diagnostics("dumper", recording::null_stream());
    dumpers::dump_blocks(input, "s", format, dump, diagnostics);
    return sink.text;
}

}  // namespace support

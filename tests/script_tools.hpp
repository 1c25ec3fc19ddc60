// The two script families as the end-to-end tests run them: each one's dumper and inserter
// (the built programs and their names), the scripts' extension and the builder of such a
// script.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.hpp"

namespace support {

struct ScriptTools {
    const char* name;
    const char* dumper;
    const char* dumper_name;
    const char* inserter;
    const char* inserter_name;
    const char* extension;
    std::string (*make)(const std::vector<fixtures::Block>&, fixtures::BlockLayout);
};

inline void PrintTo(const ScriptTools& c, std::ostream* out) { *out << c.name; }

inline const ScriptTools bin_tools{"bin", BINDUMP, "bindump", BININSERT, "bininsert", ".bin", fixtures::make_bin};
inline const ScriptTools ctd_tools{"ctd", CTDDUMP, "ctddump", CTDINSERT, "ctdinsert", ".ctd", fixtures::make_ctd};

}  // namespace support

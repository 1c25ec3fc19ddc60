// What vimpack says of the file systems it kept in step with a grown image.
#pragma once

#include <string>

#include "diagnostics.hpp"
#include "image_plan.hpp"

namespace hidden {

// The ISO 9660 volume sizes raised or left, and the UDF anchor copied or not, of the
// output `output`.
void report_volume(const VolumeSizeChange& volume, const UdfAnchorCopy& udf_anchor, const std::string& output,
                   frame::Diagnostics& diagnostics);

}  // namespace hidden

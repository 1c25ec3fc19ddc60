// What every output folder has in common, on every system.
#include "file_name.hpp"
#include "output.hpp"

namespace frame {

std::string OutputFolder::path_of(const std::string& name) const { return joined_path(path_, name); }

}  // namespace frame

// The wording of a rebuild's report.
#include "change_report.hpp"

namespace rebuild {

// Builds the report's sentences from counts and names, without printing or keeping anything; the
// line for a placed file and the summary both take their plurals from here.
std::string counted(std::uint64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// The sector is used only for a moved file; one in place ignores it.
std::string placed_line(const std::string& name, bool moved, std::uint64_t sector, std::uint64_t sectors) {
    return name + "  " + (moved ? "moved to sector " + std::to_string(sector) + ", " : std::string("in place, ")) +
           counted(sectors, "sector") + "\n";
}

std::string not_placed_text(const char* why) {
    return std::string("does not fit in place, and cannot be moved: ") + why + "; not packed";
}

// Needs moved to be no more than changed, as the unsigned difference would wrap: 5 changed with 2
// moved gives 3 in place.
std::string change_summary(std::size_t changed, std::size_t moved, const char* unit, const std::string& growth) {
    return counted(changed, unit) + " changed: " + std::to_string(changed - moved) + " in place, " +
           std::to_string(moved) + " moved; " + growth + "\n";
}

std::string namesakes_note(std::size_t count, const char* same_name, const std::string& first) {
    return std::to_string(count) + (count == 1 ? " entry keeps its" : " entries keep their") +
           " data: a later entry of " + same_name + " takes the file (the first: " + first + ")";
}

}  // namespace rebuild

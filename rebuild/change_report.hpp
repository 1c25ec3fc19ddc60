// What a rebuild tells its user: each changed file or string on a line of its own, then
// one summary, worded alike by every tool of the way back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rebuild {

// "1 sector", "0 sectors", "3 bytes": `count` of `unit`, which takes an "s" but for one.
std::string counted(std::uint64_t count, const char* unit);

// "<name>  in place, <n> sectors\n", or "<name>  moved to sector <sector>, <n> sectors\n":
// where a changed file went.
std::string placed_line(const std::string& name, bool moved, std::uint64_t sector, std::uint64_t sectors);

// Why a changed file is not packed: "does not fit in place, and cannot be moved: <why>;
// not packed".
std::string not_placed_text(const char* why);

// Why entries of one name keep their data: "<n> entries keep their data: a later entry of
// <the same name> takes the file (the first: <first>)", where the folder holds one file for
// each name and the last entry of a name takes it.
std::string namesakes_note(std::size_t count, const char* same_name, const std::string& first);

// "<changed> files changed: <in place> in place, <moved> moved; <growth>\n", with `unit`
// ("file", "string") counted as above.
std::string change_summary(std::size_t changed, std::size_t moved, const char* unit, const std::string& growth);

}  // namespace rebuild

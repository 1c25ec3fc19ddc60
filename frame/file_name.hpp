// The one decision on whether a name read from an input may be written as a file, and how
// paths are told apart and joined on this system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// Why `name` may not be written as a file directly inside an output folder on this system,
// or null when it may: the rule below that the build chose for the system.
const char* unsafe_file_name(std::string_view name);

// The rule on every system. Refused: the empty name; "." and ".."; any name holding "/"
// or "\" (a separator on some platform, refused everywhere so that an input extracts the
// same everywhere). Every other byte is kept as it is: names from the game are written
// exactly.
const char* unsafe_name_anywhere(std::string_view name);

// The rule on Windows: the one above, and what Windows cannot hold as a plain file name or
// would take for something else. Refused besides:
// - the device names CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 (and COM and LPT with
//   a superscript 1, 2 or 3), CONIN$ and CONOUT$, in any case, alone or before a dot (an
//   extension), spaces before the dot ignored: Windows opens the device;
// - the characters < > : " | ? * (a ":" would write into an alternate data stream of the
//   file named before it; the others are wildcards and redirections to Windows);
// - bytes 0 to 31;
// - a name ending in a dot or a space, which Windows drops silently;
// - a name that is not UTF-8: on Windows every path and name the tools handle is UTF-8
//   (code page 65001) on their side and UTF-16 on the system's, the same on every machine
//   whatever its ANSI code page, so that paths joined from the user's and the input's
//   parts stay one text, and a name read back from a folder is the input's bytes again.
// Names that differ only in case name one file on Windows, as a file of the same name does
// everywhere: of such entries the last alone is written (namesakes.hpp).
const char* unsafe_windows_name(std::string_view name);

// What two names that may be written (by the rule above) have in common exactly when they
// name one file in a folder on this system: the name itself on POSIX; on Windows, whose
// names are blind to case, the name in capitals.
std::string file_name_key(std::string_view name);

// Why the folder a run makes at `path` (its input's base name: "data" of "data.dat") would
// not be the folder of that name on this system, or null when it would. On Windows its last
// element follows the Windows rule above, so that "ab..dat" is refused rather than written
// into "ab", which is what Windows makes of "ab."; on POSIX every such name is its own. An
// empty last element, "." and ".." name a folder the user chose, and are let through.
const char* unsafe_top_folder(std::string_view path);

// Whether `c` separates the folders of a path on this system: "/", and on Windows "\" too.
bool is_path_separator(char c);

// `path` made absolute as this system takes it: on POSIX after the current folder, unless
// it starts with "/"; on Windows in the system's own form (system_path: from the working
// folder, "/" as "\", "." and ".." resolved). `path` as it is where the system cannot say.
std::string absolute_path(std::string_view path);

// Whether paths `a` and `b` name one place on this system by their spelling: each made
// absolute, its "." and empty elements dropped and each ".." taking back the element
// before it, then compared name by name as file_name_key keys them (without case on
// Windows). No link is followed: two spellings through one are two places here.
bool same_place(std::string_view a, std::string_view b);

// Whether `text` is UTF-8 as Windows takes it: no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool is_utf8(std::string_view text);

// The character whose UTF-8 starts `text`: its length in bytes and its code point; length
// 0 where the bytes there are not UTF-8 as is_utf8 takes it (or `text` is empty).
struct Utf8Character {
    std::size_t length = 0;
    std::uint32_t point = 0;
};
Utf8Character utf8_character(std::string_view text);

// The first `most` bytes of `text`, or fewer: cut where a UTF-8 character starts, so that
// an excerpt for a message ends with a whole character.
std::string_view utf8_prefix(std::string_view text, std::size_t most);

// `folder` and `name` joined as the tools show a path they made: "folder/name", and on
// Windows "folder\name", as its users write paths. The part the user gave stays as written.
std::string joined_path(const std::string& folder, const std::string& name);

}  // namespace frame

// The one decision on whether a name read from an input may be written as a file.
#pragma once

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
//   a superscript 1, 2 or 3, bytes B9, B2, B3), CONIN$ and CONOUT$, in any case, alone or
//   before a dot (an extension), spaces before the dot ignored: Windows opens the device;
// - the characters < > : " | ? * (a ":" would write into an alternate data stream of the
//   file named before it; the others are wildcards and redirections to Windows);
// - bytes 0 to 31;
// - a name ending in a dot or a space, which Windows drops silently.
// Names that differ only in case name one file on Windows: the later replaces the earlier,
// as a file of the same name does everywhere.
const char* unsafe_windows_name(std::string_view name);

// How a name from an input becomes a Windows file name: each byte is one character of
// ISO 8859-1 (byte 0xE9 is U+00E9 "é"), the same on every machine whatever its code page,
// so that every name can be written and the bytes can be had back from the name.
std::u16string windows_name_units(std::string_view name);

}  // namespace frame

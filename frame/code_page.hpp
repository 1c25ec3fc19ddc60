// Text stored in a Windows code page, read as UTF-8 through the system's own conversion
// (the C library's iconv on POSIX, MultiByteToWideChar on Windows), as Windows reads it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace frame {

struct CodePage {
    unsigned number;   // Windows' own: 1252, 932
    const char* name;  // as its users know it, for messages
    // The byte that begins characters of three bytes (EUC-JP's 8F, before JIS X 0212's
    // pairs), or 0: in the other pages a character is one byte or two.
    unsigned char three_byte_lead = 0;
};

inline constexpr CodePage windows_1250{1250, "Windows-1250"};
inline constexpr CodePage windows_1251{1251, "Windows-1251"};
inline constexpr CodePage windows_1252{1252, "Windows-1252"};
// Shift-JIS as Windows has it: with the NEC and IBM rows, and 5C and 7E as "\" and "~".
inline constexpr CodePage windows_932{932, "Shift-JIS (code page 932)"};
inline constexpr CodePage euc_jp{20932, "EUC-JP", 0x8F};
inline constexpr CodePage latin_1{28591, "Latin-1 (ISO 8859-1)"};

// The code page a user names (any case): "shift_jis", "sjis" and "cp932" all name code
// page 932, since that is what Japanese text made on Windows holds; "euc-jp"; "latin1" and
// "iso-8859-1"; "windows-1250" to "windows-1252" and "cp1250" to "cp1252". None for another.
std::optional<CodePage> code_page_named(std::string_view name);
// Those names, for a message: "shift_jis, sjis, cp932, ...".
std::string code_page_names();
// The first of those names that gives `page`; none for a page no name gives.
std::optional<std::string_view> code_page_given_name(const CodePage& page);

class CodePageReader {
public:
    virtual ~CodePageReader() = default;
    // Appends the UTF-8 text of `bytes` to `utf8`, up to the first byte that begins no
    // character of the code page (one it leaves undefined, a lead byte whose next byte does
    // not complete it, or one cut off by the end of `bytes`), and returns where that byte
    // is; none when every byte was read. Bytes 80 to 9F that a code page leaves undefined
    // as characters of their own are the C1 controls of the same numbers (U+0081 for 81),
    // as Windows reads them.
    virtual std::optional<std::size_t> read(std::string_view bytes, std::string& utf8) = 0;
};

// A reader of `page`; fails where the system cannot convert it.
Result<std::unique_ptr<CodePageReader>> open_code_page(const CodePage& page);

}  // namespace frame

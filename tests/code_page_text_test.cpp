// A code page as entries of a character table, from each system's own conversion: a
// character with several byte forms (code page 932's NEC and IBM rows) reads from each and
// is written in its lowest, the same on every system.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "code_page.hpp"
#include "code_page_text.hpp"
#include "process.hpp"

namespace {

struct Written {
    const char* name;
    frame::CodePage page;
    std::string text;                // a character
    std::string lowest;              // the bytes it is written as
    std::vector<std::string> other;  // its other forms, each read as it
};
void PrintTo(const Written& c, std::ostream* out) { *out << c.name; }

class CodePageTextTest : public testing::TestWithParam<Written> {};

TEST_P(CodePageTextTest, ReadsEveryFormAndWritesTheLowest) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const Written& c = GetParam();
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(c.page);
    ASSERT_TRUE(reader) << c.page.name;
    const dumpers::CharacterTable table(dumpers::code_page_entries(**reader, c.page).entries());
    const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.text);
    EXPECT_EQ(encoded.stop, std::nullopt) << encoded.why;
    EXPECT_EQ(encoded.bytes, c.lowest);
    EXPECT_EQ(table.text_of(c.lowest), c.text);
    for (const std::string& form : c.other) EXPECT_EQ(table.text_of(form), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePageTextTest,
                         testing::Values(
                             // NEC row 13 and the IBM rows: the JIS row comes first, then row 13, then NEC's
                             // selection of IBM's, then IBM's own.
                             Written{"nearly_equal", frame::windows_932, "\u2252", "\x81\xE0", {"\x87\x90"}},
                             Written{"because", frame::windows_932, "\u2235", "\x81\xE6", {"\x87\x9A", "\xFA\x5B"}},
                             Written{"not_sign", frame::windows_932, "\uFFE2", "\x81\xCA", {"\xEE\xF9", "\xFA\x54"}},
                             Written{"roman_one", frame::windows_932, "\u2160", "\x87\x54", {"\xFA\x4A"}},
                             Written{"ibm_kanji", frame::windows_932, "\u7E8A", "\xED\x40", {"\xFA\x5C"}},
                             Written{"circled_one", frame::windows_932, "\u2460", "\x87\x40", {}},
                             Written{"half_width", frame::windows_932, "\uFF71", "\xB1", {}},
                             Written{"backslash", frame::windows_932, "\\", "\x5C", {}},
                             Written{"kanji_of_5c", frame::windows_932, "\u8868", "\x95\x5C", {}},
                             Written{"euro", frame::windows_1252, "\u20AC", "\x80", {}},
                             Written{"undefined_as_c1", frame::windows_1252, "\u0081", "\x81", {}},
                             Written{"latin_y", frame::latin_1, "\u00FF", "\xFF", {}},
                             Written{"euc_kana", frame::euc_jp, "\u3042", "\xA4\xA2", {}},
                             Written{"euc_half_width", frame::euc_jp, "\uFF71", "\x8E\xB1", {}}),
                         [](const testing::TestParamInfo<Written>& c) { return std::string(c.param.name); });

// EUC-JP's JIS X 0212 characters are three bytes after 8F, where the system's EUC-JP has
// them: the C library's does; Wine's code page 20932 reads 8F alone, as the control U+008F.
TEST(CodePageTextTest, ReadsThreeBytesAfterTheirLead) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(frame::euc_jp);
    ASSERT_TRUE(reader);
    std::string read;
    if (!(*reader)->read("\x8F", read)) GTEST_SKIP() << "this system's EUC-JP reads 8F alone: no JIS X 0212";
    read.clear();
    EXPECT_EQ((*reader)->read("\x8F\xB0\xA1", read), std::nullopt);
    ASSERT_EQ(read, "\u4E02");
    const dumpers::CharacterTable table(dumpers::code_page_entries(**reader, frame::euc_jp).entries());
    EXPECT_EQ(table.bytes_of("\u4E02").bytes, "\x8F\xB0\xA1");
    EXPECT_EQ(table.text_of("\x8F\xB0\xA1\xA4\xA2"), "\u4E02\u3042");
}

// What a page does not map is refused, and its 0 byte is never written.
TEST(CodePageTextTest, RefusesWhatThePageLacks) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(frame::windows_932);
    ASSERT_TRUE(reader);
    const dumpers::CharacterTable table(dumpers::code_page_entries(**reader, frame::windows_932).entries());
    EXPECT_EQ(table.bytes_of("\u00E9").stop, 0u);
    EXPECT_EQ(table.text_of(std::string("\x85\x40\xA0\x81", 4)), "<$85>@<$A0><$81>");
}

}  // namespace

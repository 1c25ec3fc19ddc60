// The platform layer's code pages, as Windows reads them: each system's own conversion
// gives the same text, and stops at the same byte.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "code_page.hpp"
#include "process.hpp"

namespace {

struct CodePageCase {
    const char* name;
    frame::CodePage page;
    std::string bytes;
    std::string utf8;                 // what is read
    std::optional<std::size_t> stop;  // the byte it cannot read
};

void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.name; }

class CodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, ReadsAsWindowsDoes) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const CodePageCase& c = GetParam();
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(c.page);
    ASSERT_TRUE(reader) << c.page.name;
    std::string utf8 = "before:";
    EXPECT_EQ((*reader)->read(c.bytes, utf8), c.stop);
    EXPECT_EQ(utf8, "before:" + c.utf8);
    // The reader starts afresh each time, whatever the last read stopped at.
    utf8.clear();
    EXPECT_EQ((*reader)->read("A", utf8), std::nullopt);
    EXPECT_EQ(utf8, "A");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageTest,
    testing::Values(
        CodePageCase{"latin", frame::windows_1252, "\x80 caf\xE9 \x9F\xFF", "\u20AC caf\u00E9 \u0178\u00FF", {}},
        // The five bytes 1252 leaves undefined are read as Windows reads them.
        CodePageCase{
            "undefined_in_1252", frame::windows_1252, "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D", {}},
        CodePageCase{"utf8_read_as_1252", frame::windows_1252, "\xC3\xA9", "\u00C3\u00A9", {}},
        CodePageCase{"central_european", frame::windows_1250, "\x8A\x81\xB9", "\u0160\u0081\u0105", {}},
        CodePageCase{"cyrillic", frame::windows_1251, "\xC0\x98\xFF", "\u0410\u0098\u044F", {}},
        CodePageCase{"kana_and_kanji", frame::windows_932, "\x82\xA0\x8A\xBF\xB1", "\u3042\u6F22\uFF71", {}},
        // Code page 932's own forms, where a strict Shift-JIS reads otherwise: 5C and 7E, the
        // wave dash and the backslash of the two-byte rows, the NEC row 13, the NEC-selected
        // IBM rows and the IBM rows, and a user-defined character.
        CodePageCase{"windows_forms",
                     frame::windows_932,
                     "\x5C\x7E\x81\x5F\x81\x60\x81\x61\x81\x7C",
                     "\\~\uFF3C\uFF5E\u2225\uFF0D",
                     {}},
        CodePageCase{"nec_and_ibm_rows",
                     frame::windows_932,
                     "\x87\x40\x87\x54\xED\x40\xFA\x40\xFA\x4A\xFA\x55",
                     "\u2460\u2160\u7E8A\u2170\u2160\uFFE4",
                     {}},
        CodePageCase{"undefined_in_932", frame::windows_932, "\x80", "\u0080", {}},
        CodePageCase{"user_defined", frame::windows_932, "\xF0\x40", "\uE000", {}},
        CodePageCase{"lead_byte_without_its_pair", frame::windows_932, "a\x82\x20", "a", 1},
        CodePageCase{"lead_byte_at_the_end", frame::windows_932, "ab\x82", "ab", 2},
        CodePageCase{"pair_it_leaves_undefined", frame::windows_932, "\x82\xA0\x85\x40", "\u3042", 2},
        CodePageCase{"euc_jp", frame::euc_jp, "\xA4\xA2\xB4\xC1\x8E\xB1", "\u3042\u6F22\uFF71", {}},
        CodePageCase{"latin_1", frame::latin_1, "caf\xE9 \x80", "caf\u00E9 \u0080", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The names users give: any case; Shift-JIS by any of its three names is code page 932.
TEST(CodePageNameTest, NamesTheCodePage) {
    const struct {
        const char* name;
        std::optional<unsigned> number;
    } cases[] = {{"shift_jis", 932},     {"SJIS", 932},     {"cp932", 932},
                 {"EUC-JP", 20932},      {"latin1", 28591}, {"iso-8859-1", 28591},
                 {"windows-1252", 1252}, {"cp1251", 1251},  {"utf-8", {}},
                 {"shift-jis ", {}},     {"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<frame::CodePage> page = frame::code_page_named(c.name);
        EXPECT_EQ(page ? std::optional<unsigned>(page->number) : std::nullopt, c.number);
    }
}

}  // namespace

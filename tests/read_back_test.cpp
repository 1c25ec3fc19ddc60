// A changed string's new bytes read back through its table: where the longest bytes at a
// place join what the encoder wrote apart, the text read back is another, and is named.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "character_table.hpp"
#include "read_back.hpp"

namespace {

struct ReadBack {
    const char* name;
    std::vector<dumpers::TableEntry> entries;
    std::string typed;
    std::optional<std::string> read;  // none: it reads back as typed
};
void PrintTo(const ReadBack& c, std::ostream* out) { *out << c.name; }

class ReadBackTest : public testing::TestWithParam<ReadBack> {};

TEST_P(ReadBackTest, NamesTheTextReadBack) {
    const ReadBack& c = GetParam();
    const dumpers::CharacterTable table(c.entries);
    const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.typed);
    ASSERT_EQ(encoded.stop, std::nullopt) << encoded.why;
    EXPECT_EQ(dumpers::misread(table, c.typed, encoded.bytes, false), c.read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackTest,
    testing::Values(
        ReadBack{"pair_across_two_texts", {{"\x01", "a", 1}, {"\x01\x02", "X", 2}, {"\x02", "b", 3}}, "ab", "X"},
        ReadBack{"token_before_a_letter",
                 {{"A", "A", 1},
                  {"B", "B", 2},
                  {"\xFF", "[wait]", 3},
                  {"\xFF"
                   "A",
                   "[name]", 4}},
                 "B[wait]A",
                 "B[name]"},
        ReadBack{"escaped_lead_byte", {{"@", "@", 1}, {"\x81@", "\xE3\x80\x80", 2}}, "<$81>@", "\xE3\x80\x80"},
        // An escape of a byte with an entry reads as the entry's text: the same bytes.
        ReadBack{"escape_of_an_entry", {{"A", "A", 1}}, "<$41>A", std::nullopt},
        ReadBack{"escape_alone", {{"@", "@", 1}, {"\x81@", "\xE3\x80\x80", 2}}, "@<$81>", std::nullopt},
        ReadBack{"crlf_as_a_line_end", {{"A", "A", 1}, {"\n", "\n", 2}}, "A\r\nA", std::nullopt}),
    [](const testing::TestParamInfo<ReadBack>& c) { return std::string(c.param.name); });

}  // namespace

// Strings stored out of table order dump exactly as the same strings stored in order, with
// the same faults reported, and cost about as many reads.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "errors.hpp"
#include "file_name.hpp"
#include "fixtures.hpp"
#include "recording.hpp"
#include "script_formats.hpp"

namespace {

using fixtures::Block;
using fixtures::StringOrder;

using Format = support::ScriptFormatCase;
const Format& bin = support::bin_case;
const Format& ctd = support::ctd_case;

std::uint32_t get_u32le(const std::string& bytes, std::uint64_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
    }
    return value;
}

struct Dumped {
    std::string text;
    std::string messages;
    std::uint64_t reads;
    std::size_t not_utf8;
};

Dumped dump_script(const Format& format, const std::string& script, std::uint64_t failing_from = 0,
                   std::uint64_t failing_to = 0) {
    recording::CountingInput input(script);
    input.failing_from = failing_from;
    input.failing_to = failing_to;
    dumpers::StringSink sink;
    dumpers::TextDump dump(sink);
    std::string messages;
    frame::Diagnostics diagnostics("dumper", messages);
    dumpers::dump_blocks(input, "s", *format.format, dump, diagnostics);
    EXPECT_EQ(input.reads_outside, 0u);
    return {sink.text, messages, input.reads, dump.not_utf8_strings()};
}

std::string long_string(std::string_view seed, std::size_t length) {
    std::string text = fixtures::pattern(seed, length);
    for (char& c : text) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    return text;
}

Block numbered(int count, std::size_t length) {
    Block block;
    for (int i = 0; i < count; ++i) block.push_back(long_string(std::to_string(i), length));
    return block;
}

// A script, changed by `edit` (given the script and where the first block's entries are)
// the same way whatever order its strings are stored in, and what its dump must then be.
// The strings are made when the case runs: some are MiB long, and every start of the test
// program would make them all otherwise.
struct LayoutCase {
    using Blocks = std::vector<Block>;
    const char* name;
    std::function<Blocks()> blocks;
    std::function<void(std::string&, const Format&)> edit;
    std::function<Blocks()> dumped;  // the strings the dump holds; none: the blocks'
    std::string messages;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

std::vector<LayoutCase> layout_cases() {
    using Blocks = LayoutCase::Blocks;
    const auto arena_long = [] { return std::string(dumpers::string_arena_size + 1, 'L'); };
    const auto arena_full = [] { return std::string(dumpers::string_arena_size, 'F'); };
    const Block small = {"one", "two", "", "three", "four", "five"};
    const auto pointing = [](std::uint64_t j, std::uint64_t k, std::uint32_t plus) {
        return [=](std::string& s, const Format& f) {
            fixtures::put_u32le(s, f.offset_at(j), get_u32le(s, f.offset_at(k)) + plus);
        };
    };
    // String 1 starts two bytes into string 4, and string 6 is string 2 again.
    const auto shared_tails = [=](std::string& s, const Format& f) {
        pointing(0, 3, 2)(s, f);
        pointing(5, 1, 0)(s, f);
    };
    const auto past_the_end = [](std::string& s, const Format& f) {
        fixtures::put_u32le(s, f.offset_at(1), 0x7FFFFF00);
        fixtures::put_u32le(s, f.offset_at(4), 0x7FFFFFF0);
    };
    const std::string past_the_end_message =
        "dumper: \"s\": block 1, string 2: cut off by the end of the input (2 strings of this block)\n";
    // The same with a string as long as the arena stored among them, so that they do not
    // fit one window and are copied run by run.
    const auto spread = [=] {
        Block block = small;
        block.push_back(arena_full());
        return block;
    };
    return {
        {"small_blocks",
         [=] {
             return Blocks{small, {}, {"a", "b", "c"}};
         },
         nullptr, nullptr, ""},
        // 9 MB of strings: three runs of the arena.
        {"several_arena_runs", [] { return Blocks{numbered(3000, 3000)}; }, nullptr, nullptr, ""},
        {"the_most_strings", [] { return Blocks{numbered(32767, 3)}; }, nullptr, nullptr, ""},
        // Read on their own, between runs.
        {"longer_than_the_arena",
         [=] {
             return Blocks{{"a", arena_long(), "b", arena_full(), "c", arena_long(), arena_long()}};
         },
         nullptr, nullptr, ""},
        {"shared_tails", [=] { return Blocks{small}; }, shared_tails,
         [] {
             return Blocks{{"ree", "two", "", "three", "four", "two"}};
         },
         ""},
        {"shared_tails_in_runs", [=] { return Blocks{spread()}; }, shared_tails,
         [=] {
             return Blocks{{"ree", "two", "", "three", "four", "two", arena_full()}};
         },
         ""},
        // Counted as not UTF-8 whichever way they are copied.
        {"not_utf8_in_runs",
         [=] {
             Block block = {"caf\xE9", "\xE3\x81\x82", "\xFF", "ok", "\xC3"};
             block.push_back(arena_full());
             return Blocks{block, {"\x82\xA0"}};
         },
         nullptr, nullptr, ""},
        {"offsets_past_the_end", [=] { return Blocks{small}; }, past_the_end,
         [] {
             return Blocks{{"one", "", "", "three", "", "five"}};
         },
         past_the_end_message},
        {"offsets_past_the_end_in_runs", [=] { return Blocks{spread()}; }, past_the_end,
         [=] {
             return Blocks{{"one", "", "", "three", "", "five", arena_full()}};
         },
         past_the_end_message},
    };
}

class StringLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(StringLayoutTest, ShuffledDumpsAsInTableOrder) {
    const LayoutCase& c = GetParam();
    const LayoutCase::Blocks blocks = c.blocks();
    const LayoutCase::Blocks dumped_blocks = c.dumped ? c.dumped() : blocks;
    for (const Format* format : {&bin, &ctd}) {
        SCOPED_TRACE(format->name);
        for (const StringOrder order : {StringOrder::table, StringOrder::shuffled}) {
            SCOPED_TRACE(order == StringOrder::table ? "table order" : "shuffled");
            std::string script = format->make(blocks, fixtures::BlockLayout::reversed, order);
            if (c.edit) c.edit(script, *format);
            if (order == StringOrder::shuffled) {  // the shuffle does move strings
                EXPECT_NE(script, format->make(blocks, fixtures::BlockLayout::reversed, StringOrder::table));
            }
            const Dumped dumped = dump_script(*format, script);
            EXPECT_TRUE(dumped.text == fixtures::dump_of(dumped_blocks));  // too long to print
            EXPECT_EQ(dumped.messages, c.messages);
            std::size_t not_utf8 = 0;
            for (const Block& block : dumped_blocks) {
                not_utf8 += std::count_if(block.begin(), block.end(),
                                          [](const std::string& string) { return !frame::is_utf8(string); });
            }
            EXPECT_EQ(dumped.not_utf8, not_utf8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StringLayoutTest, testing::ValuesIn(layout_cases()),
                         [](const testing::TestParamInfo<LayoutCase>& layout) {
                             return std::string(layout.param.name);
                         });

// Where string `j` of the first block (at 64) lies.
std::uint64_t string_at(const Format& format, const std::string& script, std::uint64_t j) {
    const std::uint64_t offset = get_u32le(script, format.offset_at(j));
    return &format == &bin ? 64 + offset : 64 + get_u32le(script, 64 + 12) + offset;
}

// Strings longer than a window, so that a failed read is met inside one string only.
TEST(ScatteredStringsTest, FailedReadIsReportedForItsStringAlone) {
    const Block block = numbered(6, 100 * 1024);
    for (const Format* format : {&bin, &ctd}) {
        SCOPED_TRACE(format->name);
        for (const StringOrder order : {StringOrder::table, StringOrder::shuffled}) {
            SCOPED_TRACE(order == StringOrder::table ? "table order" : "shuffled");
            const std::string script = format->make({block}, fixtures::BlockLayout::reversed, order);
            const std::uint64_t bad = string_at(*format, script, 3) + 80 * 1024;
            const Dumped dumped = dump_script(*format, script, bad, bad + 1);
            EXPECT_EQ(dumped.messages,
                      "dumper: \"s\": block 1, string 4: cannot read: " + frame::error_text(EIO) + "\n");
            const std::string expected = fixtures::dump_of({block});
            const std::string before = expected.substr(0, expected.find(block[3]));
            const std::string after = expected.substr(expected.find(block[3]) + block[3].size());
            ASSERT_GT(dumped.text.size(), before.size() + after.size());
            EXPECT_TRUE(dumped.text.compare(0, before.size(), before) == 0);
            EXPECT_TRUE(dumped.text.compare(dumped.text.size() - after.size(), after.size(), after) == 0);
            const std::string part =
                dumped.text.substr(before.size(), dumped.text.size() - before.size() - after.size());
            EXPECT_LT(part.size(), block[3].size());
            EXPECT_TRUE(block[3].compare(0, part.size(), part) == 0);
        }
    }
}

// A .ctd's table can lie anywhere: here after the strings, cut off after three entries and
// a half. The strings of those three are dumped, and the cut table is reported.
TEST(ScatteredStringsTest, CutTableDumpsTheStringsBeforeTheCut) {
    const Block block = {"one", "two", "three", "four", "five", "six", "seven"};
    for (const StringOrder order : {StringOrder::table, StringOrder::shuffled}) {
        SCOPED_TRACE(order == StringOrder::table ? "table order" : "shuffled");
        std::string script = fixtures::make_ctd({block}, fixtures::BlockLayout::reversed, order);
        const std::string table = script.substr(64 + 16, 4 * block.size());
        fixtures::put_u32le(script, 64 + 8, static_cast<std::uint32_t>(script.size() - 64));
        script += table.substr(0, 4 * 3 + 2);
        const Dumped dumped = dump_script(ctd, script);
        EXPECT_EQ(dumped.text, fixtures::dump_of({{"one", "two", "three"}}));
        EXPECT_EQ(dumped.messages, "dumper: \"s\": block 1, string table: cut off by the end of the input\n");
    }
}

// Strings that fit one window cost one read; otherwise each run of the arena reads forward
// through the strings once. Read one window per string instead, the first block alone
// would take 32,767 reads.
TEST(ScatteredStringsTest, ReadsStayNearTheInOrderCount) {
    const struct {
        Block block;
        std::uint64_t runs;
    } cases[] = {{numbered(32767, 100), 1}, {numbered(3000, 3000), 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.runs) + " runs");
        for (const Format* format : {&bin, &ctd}) {
            SCOPED_TRACE(format->name);
            const auto reads = [&](StringOrder order) {
                return dump_script(*format, format->make({c.block}, fixtures::BlockLayout::reversed, order)).reads;
            };
            const std::uint64_t in_order = reads(StringOrder::table);
            const std::uint64_t shuffled = reads(StringOrder::shuffled);
            EXPECT_LE(shuffled, c.runs * in_order);
        }
    }
}

}  // namespace

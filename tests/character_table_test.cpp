// The character table: what its reader accepts and refuses, and its text both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <random>

#include "bin_script.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "recording.hpp"
#include "script_format.hpp"
#include "table_file.hpp"

namespace {

// A byte in hex, as a table and an escape write it.
std::string hex_pair(char byte) {
    const char* digits = "0123456789ABCDEF";
    return {digits[byte >> 4 & 15], digits[byte & 15]};
}

// `text` as UTF-16 with its byte-order mark, as an editor's "Unicode" saves it (each byte
// of `text` one character, so UTF-8 text beyond ASCII is given as its code points' UTF-16).
std::string utf16(std::u16string_view text, bool little_endian) {
    std::string file = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        file += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return file;
}

dumpers::CharacterTable table_of(std::string_view file, std::optional<frame::CodePage> encoding = std::nullopt) {
    dumpers::ReadTable read = dumpers::read_table(file, encoding);
    EXPECT_FALSE(read.fault) << read.fault->line << ": " << read.fault->why;
    return read.table ? std::move(*read.table) : dumpers::CharacterTable({});
}

struct Refused {
    const char* name;
    std::string table;
    std::uint64_t line;
    std::string why;  // a part of the message
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class TableRefusal : public testing::TestWithParam<Refused> {};

TEST_P(TableRefusal, NamesTheLine) {
    const dumpers::ReadTable read = dumpers::read_table(GetParam().table);
    ASSERT_TRUE(read.fault);
    EXPECT_FALSE(read.table);
    EXPECT_EQ(read.fault->line, GetParam().line);
    EXPECT_NE(read.fault->why.find(GetParam().why), std::string::npos) << read.fault->why;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableRefusal,
    testing::Values(Refused{"OddHex", "41=A\n414=B\n", 2, "odd number of hex digits"},
                    Refused{"NotHex", "# c\n4G=A\n", 2, "\"4G\" is not bytes written in hex"},
                    Refused{"NoEquals", "A is 41\n", 1, "no \"=\""}, Refused{"NoBytes", "=A\n", 1, "no bytes"},
                    Refused{"SpaceBeforeHex", " 41=A\n", 1, "not bytes written in hex"},
                    Refused{"SameBytesTwice", "41=A\n41=a\n", 2, "its bytes have an entry already, at line 1"},
                    Refused{"EndTokenAndEntry", "/FF\nFF=Z\n", 2, "its bytes have an entry already"},
                    Refused{"EarlierOfTwoRepeats", "41=A\n42=B\n42=C\n41=D\n", 3, "at line 2"},
                    Refused{"StartMarker", "41=<start>\n", 1, "\"<start>\""},
                    Refused{"EndMarkerInLabel", "/FF=x<end>\n", 1, "\"<end>\""},
                    Refused{"ByteEscape", "41=<$\n", 1, "\"<$\""},
                    Refused{"CarriageReturn", "41=A\rB\n", 1, "carriage return"},
                    Refused{"NotUtf8", "41=A\n41=\xE3\x81\n", 2, "not UTF-8; if the table was saved as "},
                    // A binary file: its line quoted up to 80 bytes, then its length.
                    Refused{"LongLine", "41=A\n" + std::string(5000, 'x') + "=A\n", 2,
                            "\"" + std::string(80, 'x') + "\"... (5000 bytes) is not bytes written in hex"},
                    Refused{"HalfUtf16", utf16(u"41=A\n4", true).substr(0, 13), 2, "half a character of UTF-16"},
                    Refused{"LoneSurrogate", utf16(u"41=A\n42=", false) + std::string("\xD8\x00", 2), 2,
                            "a surrogate alone"}),
    [](const testing::TestParamInfo<Refused>& c) { return std::string(c.param.name); });

// Comments, blank lines, CR LF, a byte-order mark; spaces in a text are its own.
TEST(TableReaderTest, ReadsEveryFormOfEntry) {
    const dumpers::CharacterTable table = table_of(
        "\xEF\xBB\xBF# Shift-JIS style\r\n\r\n  \n41=A\r\n8140=\xE3\x80\x80\r\n1502= that \n0A=\\n\n/00\n\\FF=[END]\n"
        "/FD=");
    EXPECT_EQ(table.text_of("A\x81\x40\x15\x02\xFE\x0A\xFF\xFD"), "A\xE3\x80\x80 that <$FE>\n[END]<$FD>");
}

// The forms translators' tables hold: one text for several byte values (written as its
// first line), placeholders of bytes alone, an entry of the byte 00, a labelled line break.
TEST(TableReaderTest, ReadsTranslatorsForms) {
    const std::string file = "# two fonts\n41=A\nC1=A\n42=B\n01\n02=\n00=<end>\n*7E=<nl>\n43=C\nC3=C\n";
    const dumpers::CharacterTable table = table_of(file);
    EXPECT_EQ(table.text_of("A\xC1\x01\xC3"
                            "C\x7E"
                            "B"),
              "AA<$01>CC<nl>\nB");
    for (const char* typed : {"AB<nl>\nC", "AB<nl>C", "AB\nC", "AB<nl>\r\nC", "AB\r\nC"}) {
        SCOPED_TRACE(typed);
        const dumpers::CharacterTable::Encoded encoded = table.bytes_of(typed);
        EXPECT_FALSE(encoded.stop) << encoded.why;
        EXPECT_EQ(encoded.bytes,
                  "AB\x7E"
                  "C");
    }
}

// A table saved as UTF-16 (either byte order) or in a code page named reads as its UTF-8.
TEST(TableReaderTest, ReadsEveryEncoding) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const std::string bytes = "\x82\xA0\x81\x40!";
    const std::string text = "\xE3\x81\x82\xE3\x80\x80!";
    const std::u16string utf16_table = u"# kana\r\n82A0=\u3042\r\n8140=\u3000\r\n21=!\r\n*FE=<br>\r\n";
    for (const bool little_endian : {true, false}) {
        SCOPED_TRACE(little_endian);
        EXPECT_EQ(table_of(utf16(utf16_table, little_endian)).text_of(bytes + "\xFE"), text + "<br>\n");
    }
    // The same table in Shift-JIS, as a Japanese system's editor saves it.
    const std::string sjis_table = "82A0=\x82\xA0\n8140=\x81\x40\n21=!\n";
    EXPECT_EQ(table_of(sjis_table, frame::windows_932).text_of(bytes), text);
    const dumpers::ReadTable unnamed = dumpers::read_table(sjis_table);
    ASSERT_TRUE(unnamed.fault);
    EXPECT_EQ(unnamed.fault->line, 1u);
    EXPECT_EQ(unnamed.fault->why, "not UTF-8; if the table was saved as Shift-JIS, add --table-encoding shift_jis");
    const dumpers::ReadTable latin = dumpers::read_table("E9=\xE9\nFF=\xFF\xFF\n");
    ASSERT_TRUE(latin.fault);
    EXPECT_EQ(latin.fault->why, "not UTF-8; if the table was saved as Windows-1252, add --table-encoding windows-1252");
    EXPECT_EQ(table_of("E9=\xE9\n", frame::windows_1252).text_of("\xE9"), "\xC3\xA9");
}

// Where the longest text at a place leads nowhere, another split that encodes the text is
// found: with 01=ab, 02=bc and 03=a, "abc" is 03 02.
TEST(TableEncoderTest, EncodableTextIsNeverRefused) {
    const dumpers::CharacterTable table = table_of("01=ab\n02=bc\n03=a\n05=bcd\n");
    const struct {
        const char* typed;
        std::string bytes;
    } cases[] = {{"abc", "\x03\x02"}, {"abcd", "\x03\x05"}, {"ababc", "\x01\x03\x02"}, {"abcabc", "\x03\x02\x03\x02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.typed);
        EXPECT_FALSE(encoded.stop) << encoded.why;
        EXPECT_EQ(encoded.bytes, c.bytes);
    }
}

// Every character no entry holds, each passed over so that the next is found too.
TEST(TableEncoderTest, FindsEveryUnencodableCharacter) {
    const dumpers::CharacterTable table = table_of("41=A\n4142=AB\n");
    std::vector<dumpers::CharacterTable::Unencodable> found;
    EXPECT_EQ(table.unencodable("A\xE2\x82\xAC"
                                "AB"
                                "xAy<$41>z",
                                3, found),
              4u);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].at, 1u);
    EXPECT_EQ(found[0].why, "holds U+20AC \"\xE2\x82\xAC\", which the character table cannot encode");
    EXPECT_EQ(found[1].at, 6u);
    EXPECT_EQ(found[2].at, 8u);
    // An escape that is not one is refused as itself, not as characters with no entry.
    found.clear();
    EXPECT_EQ(table.unencodable("A<$>", 3, found), 1u);
    EXPECT_EQ(found[0].why, "holds U+003E \">\", which the character table cannot encode");
}

struct Coded {
    const char* name;
    std::string table;
    std::string bytes;
    std::string text;
};
void PrintTo(const Coded& c, std::ostream* os) { *os << c.name; }

class TableCodec : public testing::TestWithParam<Coded> {};

// Each case's bytes dump as its text, which encodes back to the same bytes, whether the
// bytes arrive whole or in two pieces split anywhere.
TEST_P(TableCodec, TextAndBackAgain) {
    const Coded& c = GetParam();
    const dumpers::CharacterTable table = table_of(c.table);
    EXPECT_EQ(table.text_of(c.bytes), c.text);
    const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.text);
    EXPECT_FALSE(encoded.stop) << encoded.why;
    EXPECT_EQ(encoded.bytes, c.bytes);
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
        dumpers::StringSink sink;
        dumpers::TableDecoder decoder(table);
        decoder.write(std::string_view(c.bytes).substr(0, split), sink);
        decoder.write(std::string_view(c.bytes).substr(split), sink);
        decoder.finish(sink);
        EXPECT_EQ(sink.text, c.text) << "split at " << split;
    }
}

const std::string sjis = "41=A\n42=B\n20= \n8140=\xE3\x80\x80\n82A0=\xE3\x81\x82\n82A082A2=\xE3\x81\x82\xE3\x81\x84!\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, TableCodec,
    testing::Values(Coded{"Ascii", "41=A\n42=B\n20= \n", "AB BA", "AB BA"},
                    Coded{"LongestMatch", sjis, "A\x82\xA0\x82\xA2\x82\xA0 B",
                          "A\xE3\x81\x82\xE3\x81\x84!\xE3\x81\x82 B"},
                    Coded{"DualTile", "61=a\n62=b\n6162=\xC3\xA6\n", "abba",
                          "\xC3\xA6"
                          "ba"},
                    Coded{"LineBreaks", "41=A\n*FE\n",
                          "A\xFE\xFE"
                          "A",
                          "A\n\nA"},
                    Coded{"EndTokenLabel", "41=A\n/FF=[end]\n",
                          "A\xFF"
                          "A",
                          "A[end]A"},
                    Coded{"BytesWithNoEntry", "41=A\n",
                          "\x01"
                          "A\x82\xA0",
                          "<$01>A<$82><$A0>"},
                    // Runs of two-byte entries, some four and more long, and a longer entry among them.
                    Coded{"TwoByteRuns", sjis,
                          "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40"
                          "A\x81\x40\x81\x40\x81\x40\x82\xA0\x82\xA2\x81\x40",
                          "\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80"
                          "A\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x81\x82\xE3\x81\x84!"
                          "\xE3\x80\x80"},
                    Coded{"PrefixOfAnEntryOnly", sjis, "\x82\xA0\x82", "\xE3\x81\x82<$82>"},
                    // "<" then "$" would read back as an escape: the "$" is written as its byte.
                    Coded{"OpenThenDollar", "3C=<\n24=$\n41=A\n", "<$A<", "<<$24>A<"},
                    Coded{"OpenThenUnknownByte", "3C=<\n", "<\x01", "<<$01>"}),
    [](const testing::TestParamInfo<Coded>& c) { return std::string(c.param.name); });

// Where a text cannot be encoded, and why.
TEST(TableEncoderTest, StopsAtWhatItCannotEncode) {
    const dumpers::CharacterTable table = table_of(sjis + "*FE\n");
    const struct {
        std::string text;
        std::size_t stop;
        const char* why;
    } cases[] = {
        {"AB\xE2\x82\xACZ", 2, "U+20AC \"\xE2\x82\xAC\", which the character table cannot encode"},
        {"A<$4>", 1, "\"<$\" is not followed by two hex digits"},
        {"A<$00>B", 1, "holds \"<$00>\", a 0 byte, where the string would end"},
        {"A\xFF", 1, "the byte \"\\xff\", which is not UTF-8"},
        {"A\rB", 1, "U+000D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.text);
        ASSERT_TRUE(encoded.stop);
        EXPECT_EQ(*encoded.stop, c.stop);
        EXPECT_NE(encoded.why.find(c.why), std::string::npos) << encoded.why;
    }
    // CR LF is a line end; lowercase escapes read too; an escape ends the text before it.
    EXPECT_EQ(table.bytes_of("A\r\nB<$0a>\xE3\x81\x82<$82>").bytes,
              "A\xFE"
              "B\n\x82\xA0\x82");
}

// The decoder's text as its rules say it, one entry at a time with no shortcut: the
// longest entry with a text, else the byte as "<$XX>"; an entry whose text starts with "$"
// right after a "<" as its bytes.
std::string text_by_rule(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view bytes) {
    std::string text;
    bool after_open = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::pair<std::string, std::string>* longest = nullptr;
        for (const auto& entry : entries) {
            if (bytes.substr(at, entry.first.size()) == entry.first &&
                (!longest || entry.first.size() > longest->first.size())) {
                longest = &entry;
            }
        }
        const auto escape = [&text](char byte) {
            text += "<$" + std::string{"0123456789ABCDEF"[byte >> 4 & 15], "0123456789ABCDEF"[byte & 15]} + ">";
        };
        if (!longest || (after_open && longest->second[0] == '$')) {
            for (std::size_t i = 0; i < (longest ? longest->first.size() : 1); ++i) escape(bytes[at + i]);
            at += longest ? longest->first.size() : 1;
            after_open = false;
        } else {
            text += longest->second;
            at += longest->first.size();
            after_open = longest->second.back() == '<';
        }
    }
    return text;
}

const std::string random_alphabet = "ab<$A\x81\x40";

// A random table over a few bytes, with entries that stand for themselves (the runs the
// decoder copies whole) beside others, "<" and "$" among them: its entries and its file.
struct RandomTable {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string file;
};
RandomTable random_table(std::mt19937& random) {
    const char* const texts[] = {"x", "<", "$", "$y", "z<", "<q", "ba", "\xE3\x81\x82", "ab", "b"};
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    RandomTable table;
    for (std::size_t n = 1 + pick(10); n-- > 0;) {
        std::string bytes;
        for (std::size_t length = 1 + pick(3); length-- > 0;) bytes += random_alphabet[pick(random_alphabet.size())];
        const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != 0; });
        const std::string text = ascii && pick(2) == 0 ? bytes : texts[pick(std::size(texts))];
        const bool taken = std::any_of(table.entries.begin(), table.entries.end(),
                                       [&](const auto& e) { return e.first == bytes || e.second == text; });
        if (taken || text.find("<$") != std::string::npos) continue;
        table.entries.emplace_back(bytes, text);
        for (const char c : bytes) table.file += hex_pair(c);
        table.file += "=" + text + "\n";
    }
    return table;
}

// The decoder's text is the rule's, whether the bytes arrive whole or in two pieces.
TEST(TableCodecTest, RandomTablesDecodeAsTheRuleSays) {
    std::mt19937 random(22);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 1000; ++round) {
        const RandomTable random_entries = random_table(random);
        const std::string& file = random_entries.file;
        const dumpers::CharacterTable table = table_of(file);
        for (int string = 0; string < 10; ++string) {
            std::string bytes;
            for (std::size_t length = pick(40); length-- > 0;) bytes += random_alphabet[pick(random_alphabet.size())];
            const std::string text = text_by_rule(random_entries.entries, bytes);
            ASSERT_EQ(table.text_of(bytes), text) << file << "bytes: " << bytes;
            const std::size_t split = pick(bytes.size() + 1);
            dumpers::StringSink sink;
            dumpers::TableDecoder decoder(table);
            decoder.write(std::string_view(bytes).substr(0, split), sink);
            decoder.write_last(std::string_view(bytes).substr(split), sink);
            ASSERT_EQ(sink.text, text) << file << "bytes: " << bytes << ", split at " << split;
        }
    }
}

struct ReadBackCase {
    const char* name;
    std::string table, text;
    std::string bytes;  // written, when the text is taken
    std::size_t stop;   // else where it is refused
    std::string why;
};
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class TableReadBack : public testing::TestWithParam<ReadBackCase> {};

// What is written reads back as the text typed: the entries are chosen otherwise where the
// longest texts' bytes would join into another entry, else the text is refused there.
TEST_P(TableReadBack, WritesOnlyWhatReadsBack) {
    const ReadBackCase& c = GetParam();
    const dumpers::CharacterTable table = table_of(c.table);
    const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.text);
    if (c.why.empty()) {
        EXPECT_FALSE(encoded.stop) << encoded.why;
        EXPECT_EQ(encoded.bytes, c.bytes);
    } else {
        ASSERT_TRUE(encoded.stop);
        EXPECT_EQ(*encoded.stop, c.stop);
        EXPECT_EQ(encoded.why, c.why);
    }
}

const std::string wait_table = "41=A\n42=B\nFF=[wait]\nFF41=[name]\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, TableReadBack,
    testing::Values(
        ReadBackCase{"JoinsIntoALongerEntry", wait_table, "B[wait]A", "", 1,
                     "\"B[wait]A\" cannot be written so that it reads back: at character 2, \"[wait]A\" would "
                     "read as \"[name]\""},
        ReadBackCase{"TwoBytesOfOneEntry", "01=a\n0102=X\n02=b\n", "ab", "", 0,
                     "\"ab\" cannot be written so that it reads back: at character 1, \"ab\" would read as \"X\""},
        ReadBackCase{"EscapeJoinsWhatFollows", wait_table, "B<$ff>A", "", 1,
                     "\"B<$ff>A\" cannot be written so that it reads back: at character 2, \"<$ff>A\" would read "
                     "as \"[name]\""},
        ReadBackCase{"PlaceCountsCharacters", wait_table + "8140=\xE3\x80\x80\n*0A\n", "\xE3\x80\x80\r\n[wait]A", "", 5,
                     "\"\xE3\x80\x80\\x0d\\x0a[wait]A\" cannot be written so that it reads back: at character 4, "
                     "\"[wait]A\" would read as \"[name]\""},
        // "bc" after "a" would read as "X": "b" and "c" apart do not.
        ReadBackCase{"SplitsTheLongestText", "01=a\n0102=X\n02=bc\n03=b\n04=c\n", "abc", "\x01\x03\x04", 0, ""},
        ReadBackCase{"SplitsAfterAnEscape", "41=A\n4142=Q\n42=BC\n43=B\n44=C\n", "<$41>BC", "\x41\x43\x44", 0, ""},
        // The longest text first leaves "c", which has no entry; "a" then "bc" do not.
        ReadBackCase{"AnotherWayPastWhatHasNoEntry", "01=ab\n02=bc\n03=a\n", "abc", "\x03\x02", 0, ""},
        ReadBackCase{"NoWayPastWhatHasNoEntry", "01=ab\n03=a\n", "abc", "", 2,
                     "holds U+0063 \"c\", which the character table cannot encode"},
        // A long text is quoted by its first 40 bytes.
        ReadBackCase{"LongTextIsCut", wait_table, std::string(50, 'B') + "[wait]A", "", 50,
                     "\"" + std::string(40, 'B') +
                         "\"... cannot be written so that it reads back: at character 51, \"[wait]A\" would read as "
                         "\"[name]\""},
        // An escape reads back as its byte alone reads, as text or as the escape.
        ReadBackCase{"EscapeOfAnEntry", wait_table, "<$41><$fe>", "\x41\xFE", 0, ""}),
    [](const testing::TestParamInfo<ReadBackCase>& c) { return std::string(c.param.name); });

// Random tables and texts made of their texts and escapes: every text taken reads back
// (as the rule decodes), and a text is refused only where no choice of entries would.
TEST(TableEncoderTest, RandomTextsReadBackOrHaveNoWay) {
    std::mt19937 random(26);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::size_t taken = 0, refused = 0;
    for (int round = 0; round < 1000; ++round) {
        const RandomTable random_entries = random_table(random);
        const auto& entries = random_entries.entries;
        const dumpers::CharacterTable table = table_of(random_entries.file);
        for (int string = 0; string < 10; ++string) {
            // Pieces of text, and escapes, with what each must read back as.
            struct Piece {
                std::string typed;
                int byte;  // of an escape, or -1
            };
            std::vector<Piece> pieces;
            std::string text, expected;
            for (std::size_t count = 1 + pick(5); count-- > 0;) {
                if (pick(4) == 0) {
                    const char byte = random_alphabet[pick(random_alphabet.size())];
                    pieces.push_back({"<$" + hex_pair(byte) + ">", static_cast<unsigned char>(byte)});
                    const std::string alone = text_by_rule(entries, std::string(1, byte));
                    const bool after_open = !expected.empty() && expected.back() == '<';
                    expected += after_open && alone[0] == '$' ? "<$" + hex_pair(byte) + ">" : alone;
                } else {
                    pieces.push_back({entries[pick(entries.size())].second, -1});
                    expected += pieces.back().typed;
                }
                text += pieces.back().typed;
            }
            std::vector<std::size_t> escapes, opened;  // where the escapes start; where "<$" is
            for (std::size_t at = 0, i = 0; i < pieces.size(); at += pieces[i++].typed.size()) {
                if (pieces[i].byte >= 0) escapes.push_back(at);
            }
            for (std::size_t at = text.find("<$"); at != std::string::npos; at = text.find("<$", at + 1)) {
                opened.push_back(at);
            }
            if (opened != escapes) continue;  // texts that meet as "<$" would be read as an escape
            // Every choice of entries, by brute force: whether one reads back.
            bool some_way = false;
            const std::function<void(std::size_t, std::size_t, std::string)> each_way =
                [&](std::size_t piece, std::size_t at, std::string bytes) {
                    if (some_way) return;
                    if (piece == pieces.size()) {
                        some_way = text_by_rule(entries, bytes) == expected;
                        return;
                    }
                    const Piece& p = pieces[piece];
                    if (p.byte >= 0) return each_way(piece + 1, 0, bytes + static_cast<char>(p.byte));
                    if (at == p.typed.size()) return each_way(piece + 1, 0, bytes);
                    for (const auto& [entry_bytes, entry_text] : entries) {
                        if (std::string_view(p.typed).substr(at, entry_text.size()) == entry_text) {
                            each_way(piece, at + entry_text.size(), bytes + entry_bytes);
                        }
                    }
                };
            each_way(0, 0, "");
            const dumpers::CharacterTable::Encoded encoded = table.bytes_of(text);
            const std::string context = random_entries.file + "text: " + text;
            if (encoded.stop) {
                // Texts of pieces that meet may make another text, which the encoder may take
                // where the pieces alone cannot: only what the pieces allow is compared.
                EXPECT_FALSE(some_way) << context << "\nrefused: " << encoded.why;
                ++refused;
            } else {
                EXPECT_EQ(text_by_rule(entries, encoded.bytes), expected) << context;
                ++taken;
            }
        }
    }
    EXPECT_GT(taken, 1000u);
    EXPECT_GT(refused, 100u);
}

// A long text searched for other entries costs no more than a few plain encodings of a text
// as long, whatever the table offers at each place (measured against such encodings in the
// same run, so that a slow machine or an emulator slows both): here hundreds of texts ("a", "aa", ...) each place,
// every one of whose bytes joins "b" into another entry, so that no choice reads back; the same with bytes that may all
// be the start of one long entry; and a text whose every "a" must be split from what follows, which is written.
TEST(TableEncoderTest, LongTextsCostLittleWhateverTheTableOffers) {
    std::string trapped = "01=a\n02=b\n0102=X\n";
    for (int i = 0; i < 400; ++i) {
        const std::string bytes =
            hex_pair(static_cast<char>(0x80 + i / 100)) + hex_pair(static_cast<char>(0x80 + i % 100));
        trapped += bytes + "01=" + std::string(i + 2, 'a') + "\n" + bytes + "0102=X" + std::to_string(i) + "\n";
    }
    // An entry of 12,000 bytes whose first would keep every "a" before it pending.
    std::string long_code = "01=a\n02=b\n0102=X\n";
    for (int i = 0; i < 12000; ++i) long_code += "01";
    long_code += "FF=[long]\n";
    std::string split_text, split_bytes;
    for (int i = 0; i < 20000; ++i) {
        split_text += "abc";
        split_bytes += "\x01\x03\x04";
    }
    const struct {
        const char* name;
        std::string table, text;
        std::string bytes;  // written, or empty where refused
    } cases[] = {
        {"no way reads back", trapped, std::string(40000, 'a') + "b", ""},
        {"every a pending", long_code, std::string(45000, 'a') + "b", ""},
        {"each a split from bc", "01=a\n0102=X\n02=bc\n03=b\n04=c\n", split_text, split_bytes},
    };
    using Clock = std::chrono::steady_clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const dumpers::CharacterTable table = table_of(c.table);
        // The yardstick: the same length of text that the longest texts write at once.
        const dumpers::CharacterTable plain = table_of("61=a\n62=b\n63=c\n");
        const std::string plain_text(c.text.size(), 'a');
        const auto plain_start = Clock::now();
        for (int round = 0; round < 10; ++round) EXPECT_FALSE(plain.bytes_of(plain_text).stop);
        const std::chrono::duration<double> plain_took = Clock::now() - plain_start;
        const auto start = Clock::now();
        const dumpers::CharacterTable::Encoded encoded = table.bytes_of(c.text);
        const std::chrono::duration<double> took = Clock::now() - start;
        EXPECT_LT(took.count(), 100 * plain_took.count())
            << took.count() / (plain_took.count() / 10) << " plain encodings' time";
        EXPECT_EQ(static_cast<bool>(encoded.stop), c.bytes.empty()) << encoded.why;
        if (!encoded.stop) {
            EXPECT_EQ(encoded.bytes, c.bytes);
        }
    }
}

// Strings stored out of table order and far apart go through the table one by one: the
// dump is the same as of the strings in order.
TEST(TableDumpTest, ScatteredStringsDumpAsInOrder) {
    const dumpers::CharacterTable table = table_of("61=A\n62=B\n6162=[ab]\n");
    fixtures::Block block;
    for (int i = 0; i < 40; ++i) {
        std::string text = fixtures::pattern(std::to_string(i), 200000 + static_cast<std::size_t>(i));
        for (char& c : text) c = "ab"[static_cast<unsigned char>(c) % 2];
        block.push_back(text);
    }
    const auto dump = [&](fixtures::StringOrder order) {
        const std::string script = fixtures::make_bin({block}, fixtures::BlockLayout::in_order, order);
        recording::CountingInput input(script);
        dumpers::StringSink sink;
        dumpers::TextDump text(sink, &table);
        std::string messages;
        frame::Diagnostics diagnostics("bindump", messages);
        dumpers::dump_blocks(input, "s", dumpers::bin_format, text, diagnostics);
        EXPECT_EQ(messages, "");
        return sink.text;
    };
    const std::string in_order = dump(fixtures::StringOrder::table);
    EXPECT_EQ(dump(fixtures::StringOrder::shuffled), in_order);
    EXPECT_NE(in_order.find("[ab]"), std::string::npos);
}

}  // namespace

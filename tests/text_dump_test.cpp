// The dump writer, the strings it reads in pieces, the file it writes to, and the two
// block walks, over bytes in memory.
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "errors.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "recording.hpp"
#include "script_text.hpp"
#include "string_reading.hpp"
#include "text_dump.hpp"
#include "utf8_strings.hpp"

namespace {

TEST(TextDumpTest, WritesSectionsAndVerbatimStrings) {
    const std::string bytes = std::string("abc\0\0<end>\n\0tail", 16);
    frame::MemoryInput input(bytes);
    frame::ByteReader strings(input);
    dumpers::StringSink sink;
    dumpers::TextDump dump(sink);
    dump.begin_section(1);
    dump.end_section();
    dump.begin_section(2);
    for (const std::uint64_t position : {0ull, 4ull, 5ull, 12ull, 16ull, 1ull << 40}) {
        dump.dump_string(strings, position);
    }
    dump.end_section();
    EXPECT_EQ(sink.text,
              "[FILE 1]\n\n\n\n\n"
              "[FILE 2]\n\n"
              "<start>abc<end>\n\n"
              "<start><end>\n\n"
              "<start><end>\n<end>\n\n"
              "<start>tail<end>\n\n"
              "<start><end>\n\n"
              "<start><end>\n\n"
              "\n\n\n");
}

// Cut short or bent out of shape: every section is still closed, nothing past the end is
// taken for data.
// A string is counted once, whatever the pieces it comes in, and a character cut off by
// its end makes it one that is not UTF-8.
TEST(Utf8StringsTest, CountsStringsWhereverTheyAreSplit) {
    const struct {
        std::string string;
        bool utf8;
    } cases[] = {
        {"a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80z", true},
        {"", true},
        {"\xC3", false},              // cut off by the end
        {"\xE3\x81", false},          // the same
        {"\xC0\x80", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE3\x81\x41", false},      // a continuation missing
        {"caf\xE9", false},           // Latin-1
        {"\x82\xA0", false},          // Shift-JIS
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(frame::quoted(c.string));
        for (std::size_t first = 0; first <= c.string.size(); ++first) {
            for (std::size_t second = first; second <= c.string.size(); ++second) {
                dumpers::Utf8Strings strings;
                strings.string("before");
                strings.piece(c.string.substr(0, first));
                strings.piece(c.string.substr(first, second - first));
                strings.piece(c.string.substr(second));
                strings.end_string();
                strings.string("after");
                EXPECT_EQ(strings.not_utf8(), c.utf8 ? 0u : 1u) << first << ", " << second;
            }
        }
    }
}

TEST(ScriptWalkTest, DamagedBlocksStillCloseTheirSections) {
    const std::string bin = fixtures::make_bin({{"one", "two"}});  // block at 64
    std::string negative = bin;
    fixtures::put_u16le(negative, 64 + 6, 0x8000);
    // Cut in the second entry's offset: only the first string.
    const std::string cut_entry = bin.substr(0, 64 + 16 + 8 + 6);
    EXPECT_EQ(support::script_text(dumpers::bin_format, negative), "[FILE 1]\n\n\n\n\n");
    EXPECT_EQ(support::script_text(dumpers::bin_format, cut_entry), "[FILE 1]\n\n<start><end>\n\n\n\n\n");
    EXPECT_EQ(support::script_text(dumpers::bin_format, bin.substr(0, 64 + 7)), "[FILE 1]\n\n\n\n\n");

    const std::string ctd = fixtures::make_ctd({{"one", "two"}});  // block at 64
    EXPECT_EQ(support::script_text(dumpers::ctd_format, ctd), fixtures::dump_of({{"one", "two"}}));
    // Header cut in the text base: no strings.
    EXPECT_EQ(support::script_text(dumpers::ctd_format, ctd.substr(0, 64 + 14)), "[FILE 1]\n\n\n\n\n");
    // Table cut after its first offset: the first string is past the end too.
    EXPECT_EQ(support::script_text(dumpers::ctd_format, ctd.substr(0, 64 + 16 + 5)),
              "[FILE 1]\n\n<start><end>\n\n\n\n\n");
    // A count of 32767 over a tiny table reads no further than the input: the text
    // "one\0two\0" read as two more offsets points past the end.
    std::string huge = ctd;
    fixtures::put_u16le(huge, 64 + 4, 32767);
    EXPECT_EQ(support::script_text(dumpers::ctd_format, huge),
              "[FILE 1]\n\n<start>one<end>\n\n<start>two<end>\n\n<start><end>\n\n<start><end>\n\n\n\n\n");
}

TEST(ScriptWalkTest, AcceptanceLooksOnlyAtTheFirstWord) {
    EXPECT_EQ(dumpers::block_count(32), 0u);
    EXPECT_EQ(dumpers::block_count(383), 10u);
    EXPECT_EQ(dumpers::block_count(0), 0x7FFFFFFu);
    const auto ctd_accepts = [](std::uint32_t word) {
        std::string bytes;
        fixtures::put_u32le(bytes, 0, word);
        frame::MemoryInput input(bytes);
        const frame::Result<bool> accepted = dumpers::ctd_accepts(input);
        return accepted && *accepted;
    };
    EXPECT_TRUE(ctd_accepts(352));
    EXPECT_FALSE(ctd_accepts(384));
    EXPECT_FALSE(ctd_accepts(31));
}

// Positions are 32-bit sums, as the format defines them: an offset can reach back from the
// block (or from the text base) to bytes before it.
TEST(ScriptWalkTest, OffsetsWrapAsThirtyTwoBitSums) {
    std::string bin = fixtures::make_bin({{"one"}});  // block at 64, one string entry at 80
    fixtures::put_bytes(bin, 40, std::string("back", 5));
    fixtures::put_u32le(bin, 64 + 20, 0xFFFFFFE8);  // 64 - 24
    EXPECT_EQ(support::script_text(dumpers::bin_format, bin), fixtures::dump_of({{"back"}}));

    std::string ctd = fixtures::make_ctd({{"one"}});  // block at 64
    fixtures::put_bytes(ctd, 40, std::string("back", 5));
    fixtures::put_u32le(ctd, 48, 8);                // the table, at 64 - 16, holds offset 8
    fixtures::put_u32le(ctd, 64 + 8, 0xFFFFFFF0);   // table at 64 - 16
    fixtures::put_u32le(ctd, 64 + 12, 0xFFFFFFE0);  // text base at 64 - 32; 32 + 8 = 40
    EXPECT_EQ(support::script_text(dumpers::ctd_format, ctd), fixtures::dump_of({{"back"}}));
}

// A sink whose every write fails, as on a full disk.
class FullSink final : public dumpers::ByteSink {
protected:
    void overflow(std::string_view) override { status_ = frame::failure(ENOSPC, {}, "write"); }
};

// Once the dump cannot be written the walk stops: it does not read the rest of its input.
TEST(ScriptWalkTest, FailedDumpStopsTheWalkAtOnce) {
    std::vector<fixtures::Block> blocks(10, fixtures::Block(3000, std::string(40, 's')));
    const std::string script = fixtures::make_ctd(blocks);
    recording::CountingInput input(script);
    FullSink sink;
    dumpers::TextDump dump(sink);
    frame::Diagnostics diagnostics("ctddump", recording::null_stream());
    dumpers::dump_blocks(input, "s.ctd", dumpers::ctd_format, dump, diagnostics);
    EXPECT_TRUE(dump.failed());
    EXPECT_LE(input.reads, 3u);  // the records, and the first block's header and table
    EXPECT_EQ(diagnostics.reported(), 0);
}

// A read that fails is reported with the string it belongs to; the walk goes on.
TEST(ScriptWalkTest, FailedStringReadIsReportedAndTheRestDumped) {
    const std::string big(100000, 'x');
    const std::string script = fixtures::make_bin({{"first", big, "after"}}, fixtures::BlockLayout::in_order);
    recording::CountingInput input(script);
    input.failing_from = 80000;  // inside the long string, past the first window
    input.failing_to = 80001;
    dumpers::StringSink sink;
    dumpers::TextDump dump(sink);
    std::string messages;
    frame::Diagnostics diagnostics("bindump", messages);
    dumpers::dump_blocks(input, "s.bin", dumpers::bin_format, dump, diagnostics);
    EXPECT_EQ(diagnostics.status(), 1);
    EXPECT_EQ(messages, "bindump: \"s.bin\": block 1, string 2: cannot read: " + frame::error_text(EIO) + "\n");
    EXPECT_NE(sink.text.find("<end>\n\n<start>after<end>\n\n"), std::string::npos);
}

// Collects a whole string the way the dump writer does.
std::string whole_string(frame::ByteReader& reader, std::uint64_t position, int& pieces) {
    std::string text;
    pieces = 0;
    for (;;) {
        const dumpers::StringPiece piece = dumpers::string_piece(reader, position);
        text.append(piece.bytes);
        ++pieces;
        if (piece.last) return text;
        position += piece.bytes.size();
    }
}

TEST(StringReadingTest, StringsOfAnyLengthComeInPiecesAndStopAtTheEnd) {
    const std::string longer(3 * frame::ByteReader::window_size + 5, 'x');
    const std::string bytes = "hi" + std::string(1, '\0') + longer + '\0' + "tail";
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    int pieces = 0;
    EXPECT_EQ(whole_string(reader, 0, pieces), "hi");
    EXPECT_EQ(whole_string(reader, 3, pieces), longer);
    EXPECT_GE(pieces, 4);
    EXPECT_EQ(whole_string(reader, bytes.size() - 4, pieces), "tail");  // no 0 before the end
    EXPECT_EQ(whole_string(reader, 2, pieces), "");                     // first byte is 0
    EXPECT_EQ(whole_string(reader, bytes.size(), pieces), "");
    EXPECT_EQ(whole_string(reader, ~0ull, pieces), "");
}

// An output file whose writes fail.
struct FailingFile final : frame::OutputFile {
    frame::Status write(const char*, std::size_t) override { return frame::failure(ENOSPC, {}, "write"); }
    frame::FillResult copy(const frame::Input&, std::uint64_t, std::uint64_t) override {
        return {{}, frame::failure(ENOSPC, {}, "write")};
    }
    frame::Status close() override { return {}; }
};

TEST(FileWriterTest, KeepsOrderAcrossItsBufferAndReportsTheFirstFailure) {
    support::TempDir dir;
    frame::MemoryInput nothing("");
    std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir / "dump", nothing));
    dumpers::FileWriter writer(*output);
    const std::string big(dumpers::FileWriter::buffer_size + 7, 'b');
    writer.write("head ");
    writer.write(std::string_view());  // an empty string past the end of an input: no bytes, no pointer
    writer.write(big);
    writer.write(" tail");
    EXPECT_EQ(writer.finish().error(), 0);
    EXPECT_EQ(support::read_file(dir / "dump"), "head " + big + " tail");

    FailingFile full;
    dumpers::FileWriter failing(full);
    failing.write(big);
    EXPECT_EQ(failing.status().error(), ENOSPC);
    EXPECT_EQ(failing.finish().error(), ENOSPC);
}

}  // namespace

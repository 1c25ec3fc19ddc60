// The dump writer and the two block walks over bytes in memory.
#include <gtest/gtest.h>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "fixtures.hpp"
#include "recording.hpp"
#include "text_dump.hpp"

namespace {

TEST(TextDumpTest, WritesSectionsAndVerbatimStrings) {
    const std::string bytes = std::string("abc\0\0<end>\n\0tail", 16);
    frame::MemoryInput input(bytes);
    frame::ByteReader strings(input);
    frame::StringSink sink;
    dumpers::TextDump dump(sink);
    dump.begin_section(1);
    dump.end_section();
    dump.begin_section(2);
    for (const std::uint64_t position : {0ull, 4ull, 5ull, 12ull, 16ull, 1ull << 40}) dump.dump_string(strings, position);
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

std::string dump_with(const dumpers::ScriptFormat& format, const std::string& bytes) {
    frame::MemoryInput input(bytes);
    frame::StringSink sink;
    dumpers::TextDump dump(sink);
    frame::Diagnostics diagnostics("dumper", recording::null_stream());
    dumpers::dump_blocks(input, "s", format, dump, diagnostics);
    return sink.text;
}

// Cut short or bent out of shape: every section is still closed, nothing past the end is
// taken for data.
TEST(ScriptWalkTest, DamagedBlocksStillCloseTheirSections) {
    const std::string bin = fixtures::make_bin({{"one", "two"}});  // block at 64
    std::string negative = bin;
    fixtures::put_u16le(negative, 64 + 6, 0x8000);
    // Cut in the second entry's offset: only the first string.
    const std::string cut_entry = bin.substr(0, 64 + 16 + 8 + 6);
    EXPECT_EQ(dump_with(dumpers::bin_format, negative), "[FILE 1]\n\n\n\n\n");
    EXPECT_EQ(dump_with(dumpers::bin_format, cut_entry), "[FILE 1]\n\n<start><end>\n\n\n\n\n");
    EXPECT_EQ(dump_with(dumpers::bin_format, bin.substr(0, 64 + 7)), "[FILE 1]\n\n\n\n\n");

    const std::string ctd = fixtures::make_ctd({{"one", "two"}});  // block at 64
    EXPECT_EQ(dump_with(dumpers::ctd_format, ctd), fixtures::dump_of({{"one", "two"}}));
    // Header cut in the text base: no strings.
    EXPECT_EQ(dump_with(dumpers::ctd_format, ctd.substr(0, 64 + 14)), "[FILE 1]\n\n\n\n\n");
    // Table cut after its first offset: the first string is past the end too.
    EXPECT_EQ(dump_with(dumpers::ctd_format, ctd.substr(0, 64 + 16 + 5)),
              "[FILE 1]\n\n<start><end>\n\n\n\n\n");
    // A count of 32767 over a tiny table reads no further than the input: the text
    // "one\0two\0" read as two more offsets points past the end.
    std::string huge = ctd;
    fixtures::put_u16le(huge, 64 + 4, 32767);
    EXPECT_EQ(dump_with(dumpers::ctd_format, huge),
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
        int read_error = 0;
        return dumpers::ctd_accepts(input, read_error);
    };
    EXPECT_TRUE(ctd_accepts(352));
    EXPECT_FALSE(ctd_accepts(384));
    EXPECT_FALSE(ctd_accepts(31));
}

}  // namespace

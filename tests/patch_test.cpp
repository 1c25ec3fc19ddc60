// The patch writers over inputs in memory: CRC-32 and its combination against a plain
// computation, and outputs of every kind of span written as BPS (applied by the tests' own
// applier) and as VCDIFF (applied by xdelta3), each giving the output byte for byte.
#include <gtest/gtest.h>

#include "bps_applier.hpp"
#include "bps_patch.hpp"
#include "crc32.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "recording.hpp"
#include "vcdiff_patch.hpp"

namespace {

using fixtures::pattern;
using rebuild::OutputSpan;

TEST(Crc32Test, MatchesThePlainComputation) {
    EXPECT_EQ(rebuild::crc32_update(0, "123456789", 9), 0xCBF43926u);
    for (const std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 1000, 4096 + 3}) {
        SCOPED_TRACE(length);
        const std::string bytes = pattern("crc", length);
        EXPECT_EQ(rebuild::crc32_update(0, bytes.data(), length), bps::crc32(bytes));
        // Carried on from a first part, joined from two, and over zeros.
        const std::size_t half = length / 3;
        const std::uint32_t first = rebuild::crc32_update(0, bytes.data(), half);
        const std::uint32_t second = rebuild::crc32_update(0, bytes.data() + half, length - half);
        EXPECT_EQ(rebuild::crc32_update(first, bytes.data() + half, length - half), bps::crc32(bytes));
        EXPECT_EQ(rebuild::crc32_combine(first, second, length - half), bps::crc32(bytes));
        EXPECT_EQ(rebuild::crc32_zeros(first, length), bps::crc32(bytes.substr(0, half) + std::string(length, '\0')));
    }
    // Runs of zeros too long to compute a byte at a time, as holes past 4 GiB are.
    const std::uint64_t long_run = (std::uint64_t{1} << 32) + 12345;
    EXPECT_EQ(rebuild::crc32_zeros(rebuild::crc32_zeros(0x1234u, long_run), 1000),
              rebuild::crc32_zeros(0x1234u, long_run + 1000));
    EXPECT_EQ(rebuild::crc32_combine(7u, rebuild::crc32_zeros(0, long_run), long_run),
              rebuild::crc32_zeros(7u, long_run));
}

OutputSpan span(OutputSpan::Kind kind, std::uint64_t length, std::uint64_t input_at = OutputSpan::no_likeness) {
    OutputSpan made;
    made.kind = kind;
    made.length = length;
    made.input_at = input_at;
    return made;
}

// The output the spans stand for, laid out byte by byte.
std::string laid_out(const std::string& input, const rebuild::PatchedOutput& output) {
    std::string bytes;
    for (const OutputSpan& s : output.spans) {
        if (s.kind == OutputSpan::Kind::input) bytes += input.substr(s.input_at, s.length);
        if (s.kind == OutputSpan::Kind::zeros) bytes += std::string(s.length, '\0');
        if (s.kind == OutputSpan::Kind::data) bytes += s.bytes;
    }
    return bytes;
}

// 20 MiB of input, and an output of over 8 MiB: a copy of its start across a window, a
// file whose first sectors are those at 18 MiB and the rest new, a copy from elsewhere,
// new bytes of a field, zeros short and long.
struct Workload {
    std::string input = pattern("input", 20 << 20);
    std::string file = input.substr(18 << 20, 3 * 2048) + pattern("new", 5000);
    frame::MemoryInput file_input{file};
    rebuild::PatchedOutput output;

    Workload() {
        output.input_size = input.size();
        output.spans.push_back(span(OutputSpan::Kind::input, (9 << 20) + 10, 0));
        OutputSpan changed = span(OutputSpan::Kind::data, file.size());
        changed.source = &file_input;
        changed.like_at = 18 << 20;
        output.spans.push_back(changed);
        output.spans.push_back(span(OutputSpan::Kind::input, 3000, 5 << 20));
        OutputSpan field = span(OutputSpan::Kind::data, 4);
        field.bytes = "\x01\x02\x03\x04";
        output.spans.push_back(field);
        output.spans.push_back(span(OutputSpan::Kind::zeros, 5));
        output.spans.push_back(span(OutputSpan::Kind::zeros, 100000));
        for (const OutputSpan& s : output.spans) output.output_size += s.length;
    }
    std::string expected() const {
        rebuild::PatchedOutput laid = output;
        laid.spans[1].bytes = file;
        return laid_out(input, laid);
    }
};

TEST(PatchWriterTest, BpsGivesTheOutput) {
    const Workload work;
    const frame::MemoryInput input(work.input);
    recording::MemoryFile file;
    rebuild::BpsPatch patch(file, input, work.output.output_size);
    const rebuild::RebuildResult walked = rebuild::walk_patch(input, work.output, patch);
    EXPECT_TRUE(walked.read && walked.written);
    EXPECT_TRUE(patch.finish().read);
    const bps::Applied applied = bps::apply(work.input, file.bytes);
    EXPECT_EQ(applied.refusal, "");
    EXPECT_TRUE(support::same_text(applied.target, work.expected()));
    // The new bytes, and a few for each step: the copied sectors are not in it.
    EXPECT_LT(file.bytes.size(), 5000u + 4 + 100);
}

// A failed read of the input, here in the CRC of what the output leaves of it, stops the
// patch with the error.
TEST(PatchWriterTest, BpsStopsAtAFailedRead) {
    const Workload work;
    recording::CountingInput input(work.input);
    input.failing_from = 15 << 20;
    input.failing_to = input.failing_from + 1;
    recording::MemoryFile file;
    rebuild::BpsPatch patch(file, input, work.output.output_size);
    const rebuild::RebuildResult walked = rebuild::walk_patch(input, work.output, patch);
    EXPECT_TRUE(walked.read);
    EXPECT_FALSE(patch.finish().read);
}

TEST(PatchWriterTest, VcdiffGivesTheOutput) {
    if (const char* why_not = XDELTA3_MISSING) GTEST_SKIP() << why_not;
    const Workload work;
    const frame::MemoryInput input(work.input);
    recording::MemoryFile file;
    rebuild::VcdiffPatch patch(file);
    const rebuild::RebuildResult walked = rebuild::walk_patch(input, work.output, patch);
    EXPECT_TRUE(walked.read && walked.written);
    EXPECT_TRUE(patch.finish());
    EXPECT_LT(file.bytes.size(), 5000u + 4 + 200);
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "input", work.input));
    ASSERT_TRUE(fixtures::write_file(dir / "patch.vcdiff", file.bytes));
    const support::Run run =
        support::run_program(XDELTA3, {"-d", "-s", "input", "patch.vcdiff", "output"}, {dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(support::same_text(support::read_file(dir / "output"), work.expected()));
}

}  // namespace

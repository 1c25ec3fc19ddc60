// Hostile and failing conditions through the real programs: writes that fail, cut-off
// inputs, and size fields that claim far more than the input holds.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::pattern;

// With a file-size limit on the tool, writes past it fail with EFBIG.
TEST(WriteFailureCli, ExtractorsNameTheFileAndGoOn) {
    SKIP_UNLESS_SUPPORTED(file_size_limit);
    support::TempDir dir;
    const std::string small = pattern("small", 2048), after = pattern("after", 2048);
    ASSERT_TRUE(
        fixtures::write_file(dir / "w.dat", fixtures::make_dat({{1,
                                                                 1,
                                                                 {{"small", 1, 1, small},
                                                                  {"big", 2, 8, pattern("big", 8 * 2048)},
                                                                  {"hole", 1, 0x100000, ""},  // 2 GiB, as a hole
                                                                  {"after", 10, 1, after}}}})));
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    files[5].sectors = 8;
    ASSERT_TRUE(fixtures::write_file(dir / "w.iso", fixtures::flatten(fixtures::image_patches(files))));

    support::Run run = support::run_program(KORBEX, {"w.dat"}, {dir.path(), 4 * 2048});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 1\\small  [1\\4]\nTable 1\\big  [2\\4]\nTable 1\\hole  [3\\4]\nTable 1\\after  [4\\4]\n");
    EXPECT_EQ(run.err,
              "korbex: \"" + support::joined("w/Table 1/big") + "\": cannot write: " + support::system_words(EFBIG) +
                  "\n"
                  "korbex: \"" +
                  support::joined("w/Table 1/hole") + "\": cannot write: " + support::system_words(EFBIG) + "\n");
    EXPECT_EQ(support::read_file(dir / "w/Table 1/small"), small);
    EXPECT_EQ(support::read_file(dir / "w/Table 1/after"), after);

    run = support::run_program(VIMLORN, {"w.iso"}, {dir.path(), 4 * 2048});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vimlorn: \"" + support::joined("ISO/FILE005.BIN") +
                           "\": cannot write: " + support::system_words(EFBIG) + "\n");
    EXPECT_EQ(support::list_tree(dir / "ISO").size(), 144u);
}

// The earlier dump, a translator's work, stays as it was: no part of the new one is left.
TEST(WriteFailureCli, DumpThatCannotBeWrittenEndsWithStatus2) {
    SKIP_UNLESS_SUPPORTED(file_size_limit);
    support::TempDir dir;
    const std::string script = fixtures::make_bin({{std::string(300000, 'x')}});
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    ASSERT_TRUE(fixtures::write_file(dir / "s.txt", "the translation"));
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, {dir.path(), 65536});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "bindump: \"s.txt\": cannot write: " + support::system_words(EFBIG) + "\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), {{"s.bin", script}, {"s.txt", "the translation"}}));
}

// Cut-off archives, sampled at every 97th byte and at the edges of each record: the run
// finishes, and every file holds the archive's bytes where they exist and zeros after.
TEST(TruncationCli, CutArchivesGiveTheBytesThatRemain) {
    const std::vector<fixtures::DatTable> tables = {
        {3, 1, {{"a", 1, 2, pattern("a", 4096)}, {"b", 3, 1, pattern("b", 2048)}}},
        {4, 6, {{"c", 1, 1, pattern("c", 2048)}}},
    };
    const std::string archive = fixtures::make_dat(tables);
    std::vector<std::size_t> cuts = {0, 3, 4, 31, 32, 33, 64, 2048, 2048 + 47, 2048 + 48, 2048 + 96};
    for (std::size_t cut = 0; cut < archive.size(); cut += 97) cuts.push_back(cut);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        support::TempDir dir;
        ASSERT_TRUE(fixtures::write_file(dir / "t.dat", archive.substr(0, cut)));
        const support::Run run = support::run_program(KORBEX, {"t.dat"}, {dir.path()});
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << run.err;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const fixtures::DatTable& table = tables[t];
            for (std::size_t e = 0; e < table.files.size(); ++e) {
                const fixtures::DatFile& file = table.files[e];
                const std::string path = dir / ("t/Table " + std::to_string(table.id) + "/" + file.name);
                // Extracted when its table's id and base and its entry's name, size and
                // start lie before the cut; its data may not.
                const bool entry_whole = cut >= 32 * t + 8 && cut >= table.base_sector * 2048 + 48 * e + 44;
                EXPECT_EQ(std::filesystem::exists(path), entry_whole) << path;
                if (!entry_whole) continue;
                const std::uint64_t at = (table.base_sector + file.start) * 2048;
                std::string expected(file.sectors * 2048, '\0');
                const std::uint64_t present = cut > at ? std::min<std::uint64_t>(cut - at, expected.size()) : 0;
                expected.replace(0, present, archive, at, present);
                EXPECT_EQ(support::read_file(path), expected) << path;
            }
        }
    }
}

// Cut-off scripts through both dumpers: a dump only when accepted, every section of it
// closed, and the cut reported once, with status 1.
TEST(TruncationCli, CutScriptsAreDumpedOrTurnedAway) {
    const std::vector<fixtures::Block> blocks = {{"one", "two"}, {}, {"three", "four"}};
    const struct {
        const char* program;
        std::string script;
        const char* rejection;
    } dumpers[] = {
        {BINDUMP, fixtures::make_bin(blocks), "This file is compressed or useless, move on\n"},
        {CTDDUMP, fixtures::make_ctd(blocks), "This file is compressed or useless, move on"},
    };
    for (const auto& dumper : dumpers) {
        for (std::size_t cut = 0; cut <= dumper.script.size(); cut += 7) {
            SCOPED_TRACE(std::string(dumper.program) + " cut at " + std::to_string(cut));
            support::TempDir dir;
            ASSERT_TRUE(fixtures::write_file(dir / "s.scr", dumper.script.substr(0, cut)));
            const support::Run run = support::run_program(dumper.program, {"s.scr"}, {dir.path()});
            if (!run.out.empty()) {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.out, dumper.rejection);
                EXPECT_FALSE(std::filesystem::exists(dir / "s.txt"));
                continue;
            }
            const bool whole = cut == dumper.script.size();
            EXPECT_EQ(run.status, whole ? 0 : 1);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), whole ? 0 : 1) << run.err;
            EXPECT_TRUE(whole || run.err.find(": cut off by the end of the input") != std::string::npos) << run.err;
            const std::string dump = support::read_file(dir / "s.txt");
            EXPECT_LE(dump.size(), fixtures::dump_of(blocks).size());
            EXPECT_TRUE(dump.empty() || dump.substr(dump.size() - 3) == "\n\n\n");
        }
    }
}

// An archive and a script whose size field and count claim far more than they hold
// ("huge"), and the same claiming what they hold ("sound").
void write_claiming_inputs(const support::TempDir& dir) {
    ASSERT_TRUE(fixtures::write_file(dir / "sound.dat", fixtures::make_dat({{1, 1, {{"f", 1, 1, "f"}}}})));
    ASSERT_TRUE(fixtures::write_file(dir / "huge.dat", fixtures::make_dat({{1, 1, {{"f", 1, 0x100000, "f"}}}})));
    std::string counted = fixtures::make_bin({{"a"}});
    ASSERT_TRUE(fixtures::write_file(dir / "sound.bin", counted));
    fixtures::put_u16le(counted, 64 + 6, 32767);
    ASSERT_TRUE(fixtures::write_file(dir / "huge.bin", counted));
}

// Size fields and counts that claim far more than the input holds are reported.
TEST(MemoryCli, SizeFieldsPastTheInputAreReported) {
    SKIP_UNLESS_SUPPORTED(huge_files);
    support::TempDir dir;
    write_claiming_inputs(dir);
    const support::Run huge_dat = support::run_program(KORBEX, {"huge.dat"}, {dir.path()});
    const support::Run huge_bin = support::run_program(BINDUMP, {"huge.bin"}, {dir.path()});
    EXPECT_EQ(huge_dat.status, 1);  // the data is missing, and said to be
    EXPECT_EQ(support::file_size(dir / "huge/Table 1/f"), 0x100000ull * 2048);
    EXPECT_EQ(huge_bin.status, 1);  // the string table is cut off
}

// ... and cost no memory.
TEST(MemoryCli, PeakMemoryDoesNotFollowTheSizeFields) {
    SKIP_UNLESS_SUPPORTED(huge_files);
    SKIP_UNLESS_SUPPORTED(peak_memory);
    support::TempDir dir;
    write_claiming_inputs(dir);
    const support::Run sound_dat = support::run_program(KORBEX, {"sound.dat"}, {dir.path()});
    const support::Run huge_dat = support::run_program(KORBEX, {"huge.dat"}, {dir.path()});
    const support::Run sound_bin = support::run_program(BINDUMP, {"sound.bin"}, {dir.path()});
    const support::Run huge_bin = support::run_program(BINDUMP, {"huge.bin"}, {dir.path()});
    EXPECT_EQ(huge_dat.status, 1);
    EXPECT_EQ(huge_bin.status, 1);
    ASSERT_GT(sound_dat.max_rss_kib, 0);  // told, where peak memory is supported
    ASSERT_GT(sound_bin.max_rss_kib, 0);
    EXPECT_LE(huge_dat.max_rss_kib, sound_dat.max_rss_kib + 512);
    EXPECT_LE(huge_bin.max_rss_kib, sound_bin.max_rss_kib + 512);
}

// korpack compares each file with its entry on several threads at once: large files cost
// each of them no more than a small part of its buffers. Both archives hold as many files,
// and both runs have four workers, so that they differ in the sizes alone; the budget is
// what four workers' buffers may take (with one worker of the small run doing it all), a
// quarter of the files' bytes.
TEST(MemoryCli, KorpackPeakMemoryDoesNotFollowTheFileSizes) {
    SKIP_UNLESS_SUPPORTED(peak_memory);
    const auto files_of = [](std::uint32_t sectors) {
        std::vector<fixtures::DatFile> files;
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::string name = "file" + std::to_string(i);
            files.push_back({name, 1 + i * sectors, sectors, pattern(name, sectors * 2048)});
        }
        return files;
    };
    const struct {
        const char* name;
        std::string archive;
    } archives[] = {
        {"small", fixtures::make_dat({{1, 1, files_of(1)}})},
        {"big", fixtures::make_dat({{1, 1, files_of(2048)}})},  // 4 MiB each
    };
    long peak[2] = {};
    for (int i = 0; i < 2; ++i) {
        support::TempDir dir;
        ASSERT_TRUE(fixtures::write_file(dir / "game.dat", archives[i].archive));
        ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
        support::RunOptions options{dir.path()};
        options.environment = {{"TOOLS_EXTRACT_WORKERS", "4"}};
        const support::Run run = support::run_program(KORPACK, {"game.dat"}, options);
        EXPECT_EQ(run.status, 0) << archives[i].name << ": " << run.err;
        EXPECT_EQ(support::read_file(dir / "game.new.dat"), archives[i].archive) << archives[i].name;
        peak[i] = run.max_rss_kib;
    }
    ASSERT_GT(peak[0], 0);  // told, where peak memory is supported
    EXPECT_LE(peak[1], peak[0] + 4 * 1024);
}

// Started with standard output and error shut (`tool >&- 2>&-`), a tool's next files would
// take their numbers: its messages must not land in the dump or the new archive.
TEST(ShutStreamsCli, MessagesNeverLandInTheOutputs) {
    SKIP_UNLESS_SUPPORTED(shut_streams);
    support::TempDir dir;
    support::RunOptions shut(dir.path());
    shut.standard_streams_shut = true;

    std::string script = fixtures::make_bin({{"hello", "tail"}});
    script.pop_back();  // the last string runs to the end of the input: a warning
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    EXPECT_EQ(support::run_program(BINDUMP, {"s.bin"}, shut).status, 1);
    EXPECT_EQ(support::read_file(dir / "s.txt"), fixtures::dump_of({{"hello", "tail"}}));

    // Two entries of one name: korpack warns that the first keeps its data.
    const std::string archive =
        fixtures::make_dat({{1, 1, {{"a", 1, 1, pattern("first", 2048)}, {"a", 2, 1, pattern("second", 2048)}}}});
    ASSERT_TRUE(fixtures::write_file(dir / "g.dat", archive));
    ASSERT_EQ(support::run_program(KORBEX, {"g.dat"}, {dir.path()}).status, 0);
    EXPECT_EQ(support::run_program(KORPACK, {"g.dat"}, shut).status, 0);
    EXPECT_EQ(support::read_file(dir / "g.new.dat"), archive);
}

}  // namespace

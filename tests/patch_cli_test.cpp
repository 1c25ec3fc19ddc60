// vimpack --patch and --patch-only end to end: each patch, applied by xdelta3 (VCDIFF) or
// by the tests' own BPS applier, gives the output byte for byte, and holds little more than
// the sectors that changed; a wrong source is refused; options and paths that cannot be
// written are refused before anything is.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "bps_applier.hpp"
#include "check_run.hpp"
#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::HiddenFile;
using fixtures::pattern;

constexpr std::uint64_t sector = fixtures::sector;
const std::string from_iso = "Files from \"ISO\"\n";

// xdelta3 runs beside programs built for this machine only.
const char* const xdelta3_missing = XDELTA3_MISSING;

std::string numbered_image(const std::function<void(std::vector<HiddenFile>&)>& change = {}) {
    std::vector<HiddenFile> files = fixtures::numbered_hidden_files();
    if (change) change(files);
    return fixtures::flatten(fixtures::image_patches(files));
}

void write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(fixtures::write_file(path, bytes)); }

// The image `patch` in `folder` gives when applied to `source` there, or why not.
bps::Applied applied(const std::string& folder, const std::string& source, const std::string& patch) {
    if (patch.size() > 4 && patch.compare(patch.size() - 4, 4, ".bps") == 0) {
        return bps::apply(support::read_file(folder + "/" + source), support::read_file(folder + "/" + patch));
    }
    const support::Run run = support::run_program(XDELTA3, {"-d", "-f", "-s", source, patch, "applied.iso"}, {folder});
    if (run.status != 0) return {"", run.err};
    bps::Applied made{support::read_file(folder + "/applied.iso"), ""};
    std::filesystem::remove(std::filesystem::u8path(folder + "/applied.iso"));
    return made;
}

struct Change {
    const char* name;
    std::function<void(const std::string& iso)> edit;  // of the folder vimlorn made
    std::uint64_t most_bytes;                          // the patch's largest size
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

// FILE001.BIN: one sector at 602; FILE002.BIN: two at 604; FILE003.BIN: one at 608.
const Change changes[] = {
    {"none", [](const std::string&) {}, 64},
    // One of FILE002.BIN's two sectors differs: the patch holds that one.
    {"one_sector_in_place",
     [](const std::string& iso) {
         std::string data = pattern("FILE002.BIN", 2 * sector);
         data[sector + 5] ^= 1;
         write(iso + "/FILE002.BIN", data);
     },
     sector + 64},
    {"shrunk_in_place", [](const std::string& iso) { write(iso + "/FILE002.BIN", pattern("short", 100)); }, 100 + 64},
    // FILE001.BIN grown by 100 bytes moves; its first sector is copied from its old place.
    {"grown_and_moved",
     [](const std::string& iso) { write(iso + "/FILE001.BIN", pattern("FILE001.BIN", sector) + pattern("more", 100)); },
     100 + 64},
    {"several",
     [](const std::string& iso) {
         write(iso + "/FILE001.BIN", pattern("new one", 3 * sector));
         write(iso + "/FILE003.BIN", "");
         write(iso + "/FILE004.BIN", pattern("FILE004.BIN", sector) + pattern("more", 10));
     },
     3 * sector + 10 + 96},
};
const char* const patch_names[] = {"change.xdelta", "change.bps"};

class PatchCli : public testing::TestWithParam<std::tuple<Change, const char*>> {};

TEST_P(PatchCli, AppliedGivesTheOutput) {
    const Change& change = std::get<0>(GetParam());
    const std::string patch = std::get<1>(GetParam());
    if (patch != "change.bps" && xdelta3_missing) GTEST_SKIP() << xdelta3_missing;
    support::TempDir dir;
    write(dir / "disc.iso", numbered_image());
    ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir.path()}).status, 0);
    change.edit(dir / "ISO");
    const support::Run plain = support::run_program(VIMPACK, {"disc.iso", "plain.iso"}, {dir.path()});

    const support::Run run = support::run_program(VIMPACK, {"--patch", patch, "disc.iso"}, {dir.path()});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.err, plain.err);
    const std::string output = support::read_file(dir / "disc.new.iso");
    EXPECT_EQ(output, support::read_file(dir / "plain.iso"));
    const bps::Applied made = applied(dir.path(), "disc.iso", patch);
    EXPECT_EQ(made.refusal, "");
    EXPECT_TRUE(support::same_text(made.target, output));
    // A folder that changes nothing: the patch gives the image back as it was.
    if (std::string(change.name) == "none") {
        EXPECT_TRUE(support::same_text(made.target, numbered_image()));
    }
    EXPECT_LE(support::file_size(dir / patch), change.most_bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchCli, testing::Combine(testing::ValuesIn(changes), testing::ValuesIn(patch_names)),
                         [](const auto& test) {
                             const std::string patch = std::get<1>(test.param);
                             return std::string(std::get<0>(test.param).name) + "_" + patch.substr(7);
                         });

// The numbered image, unpacked by vimlorn into ISO beside it, and one file changed.
class PatchOptions : public testing::Test {
protected:
    void SetUp() override {
        write(dir_ / "disc.iso", image_);
        ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir_.path()}).status, 0);
        write(dir_ / "ISO/FILE001.BIN", pattern("larger", 2049));
    }
    support::Run vimpack(const std::vector<std::string>& arguments) {
        return support::run_program(VIMPACK, arguments, {dir_.path()});
    }
    const std::string image_ = numbered_image();
    const std::string report = from_iso +
                               "FILE001.BIN  moved to sector 888, 2 sectors\n1 file changed: 0 in place, 1 moved; the "
                               "image grew by 2 sectors\n";
    support::TempDir dir_;
};

// A BPS patch names its source by CRC: another image, even one of the same size, is refused.
TEST_F(PatchOptions, BpsPatchRefusesAnotherSource) {
    ASSERT_EQ(vimpack({"--patch", "change.bps", "disc.iso"}).status, 0);
    std::string other = image_;
    other[700 * sector] ^= 1;
    EXPECT_EQ(bps::apply(other, support::read_file(dir_ / "change.bps")).refusal, "wrong source");
    EXPECT_EQ(bps::apply(image_.substr(0, image_.size() - 1), support::read_file(dir_ / "change.bps")).refusal,
              "source of the wrong size");
    EXPECT_EQ(bps::apply(image_, support::read_file(dir_ / "change.bps")).refusal, "");
}

// --patch-only writes the patch and nothing else; it gives what the image would be.
TEST_F(PatchOptions, PatchOnlyWritesThePatchAlone) {
    const std::vector<std::string> before = support::list_tree(dir_.path());
    support::Run run = vimpack({"--patch-only", "change.bps", "disc.iso"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, report);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> expected = before, after = support::list_tree(dir_.path());
    expected.push_back("change.bps");
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, expected);
    ASSERT_EQ(vimpack({"disc.iso"}).status, 0);
    EXPECT_TRUE(support::same_text(bps::apply(image_, support::read_file(dir_ / "change.bps")).target,
                                   support::read_file(dir_ / "disc.new.iso")));
}

// --check reports what the run then does, and writes neither the image nor the patch.
TEST_F(PatchOptions, CheckWritesNoPatch) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--patch", "change.xdelta", "disc.iso"},
          std::vector<std::string>{"--patch-only", "change.bps", "disc.iso"},
          std::vector<std::string>{"--patch", "missing/change.bps", "disc.iso"}}) {
        SCOPED_TRACE(arguments[1]);
        const support::Run run = support::check_then_run(VIMPACK, arguments, dir_.path());
        EXPECT_EQ(run.out, arguments[1] == "missing/change.bps" ? from_iso : report);
    }
}

// An earlier patch at the path is kept as "<path>~" when it differs, as other outputs are.
TEST_F(PatchOptions, EarlierPatchIsKept) {
    write(dir_ / "change.bps", "an older patch");
    support::Run run = vimpack({"--patch-only", "change.bps", "disc.iso"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "vimpack: \"change.bps\": the earlier file differs and is kept as \"change.bps~\"\n");
    EXPECT_EQ(support::read_file(dir_ / "change.bps~"), "an older patch");
    const std::string patch = support::read_file(dir_ / "change.bps");
    run = vimpack({"--patch-only", "change.bps", "disc.iso"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(support::read_file(dir_ / "change.bps"), patch);
    EXPECT_EQ(support::read_file(dir_ / "change.bps~"), "an older patch");
}

// Refused before anything is read or written, with status 2.
TEST_F(PatchOptions, RefusesWhatCannotBeAPatch) {
    std::filesystem::create_hard_link(std::filesystem::u8path(dir_ / "ISO/FILE002.BIN"),
                                      std::filesystem::u8path(dir_ / "read.bps"));
    write(dir_ / "disc.xdelta", image_);
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case refused[] = {
        {{"--patch", "change.zip", "disc.iso"},
         "vimpack: \"change.zip\": not a patch's name: it ends in .xdelta or .vcdiff (VCDIFF) or .bps (BPS)\n"},
        {{"--patch", ".bps", "disc.iso"},
         "vimpack: \".bps\": not a patch's name: it ends in .xdelta or .vcdiff (VCDIFF) or .bps (BPS)\n"},
        {{"--patch", "a.bps", "--patch-only", "b.bps", "disc.iso"},
         "vimpack: \"--patch-only\": writes the patch instead of the output, --patch beside it: give one\n"},
        {{"--patch-only", "a.bps", "disc.iso", "out.iso"},
         "vimpack: \"out.iso\": not written: --patch-only writes the patch alone\n"},
        {{"--patch", "out.bps", "disc.iso", "out.bps"},
         "vimpack: \"out.bps\": named as both the output and the patch: give each its own\n"},
        {{"--patch", "disc.xdelta", "disc.xdelta"},
         from_iso + "vimpack: \"disc.xdelta\": cannot write: is the input file being read\n"},
        {{"--patch", "read.bps", "disc.iso"},
         from_iso + "vimpack: \"read.bps\": cannot write: is the input file being read\n"},
        {{"--patch"}, "vimpack: \"--patch\": needs the path of the patch to write after it\n"},
    };
    // The output named by another spelling of its path, which the patch's rename would replace.
    std::vector<Case> cases(std::begin(refused), std::end(refused));
    std::vector<std::string> other_spellings = {"./out.bps", "sub/../out.bps", dir_ / "out.bps"};
    if (support::windows_file_names) other_spellings.insert(other_spellings.end(), {"OUT.BPS", "sub\\..\\Out.bps"});
    for (const std::string& spelling : other_spellings) {
        cases.push_back({{"--patch", spelling, "disc.iso", "out.bps"},
                         "vimpack: \"" + spelling + "\": named as both the output and the patch: give each its own\n"});
    }
    const std::map<std::string, std::string> before = support::read_tree(dir_.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const support::Run run = vimpack(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out + run.err, c.err);
        EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));
    }
}

// korpack's patches too: a table's file changed in place and one grown and moved, its first
// sector copied from its old place.
TEST(KorpackPatch, AppliedGivesTheOutput) {
    support::TempDir dir;
    write(dir / "game.dat", fixtures::make_dat({{1,
                                                 1,
                                                 {{"title", 1, 2, pattern("title", 2 * sector)},
                                                  {"menu", 3, 1, pattern("menu", sector)},
                                                  {"end", 4, 1, pattern("end", sector)}}}}));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
    write(dir / "game/Table 1/title", pattern("new title", 100));
    write(dir / "game/Table 1/menu", pattern("menu", sector) + pattern("more", 10));
    for (const std::string patch : patch_names) {
        SCOPED_TRACE(patch);
        if (patch != "change.bps" && xdelta3_missing) continue;
        const support::Run run = support::run_program(KORPACK, {"--patch", patch, "game.dat"}, {dir.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out,
                  "Table 1\\title  in place, 1 sector\nTable 1\\menu  moved to sector 6, 2 sectors\n"
                  "2 files changed: 1 in place, 1 moved; the archive grew by 2 sectors\n");
        const bps::Applied made = applied(dir.path(), "game.dat", patch);
        EXPECT_EQ(made.refusal, "");
        EXPECT_TRUE(support::same_text(made.target, support::read_file(dir / "game.new.dat")));
        EXPECT_LE(support::file_size(dir / patch), 100 + 10 + 96);
    }
}

// Past 4 GiB, in a sparse image: FAR.BIN at sector 2097157 changed in place, and FILE001.BIN
// grown by a byte and moved after it, its first sector copied from its old place near the
// start. The VCDIFF patch's windows copy the rest; xdelta3's output is compared as it is
// made, never written. The sanitize preset leaves it out: its time is xdelta3's, reading
// 4 GiB, which the sanitizers do not watch.
TEST(PatchHuge, VcdiffPastFourGiB) {
    SKIP_UNLESS_SUPPORTED(huge_files);
    SKIP_UNLESS_SUPPORTED(shell_lines);
    if (xdelta3_missing) GTEST_SKIP() << xdelta3_missing;
    support::TempDir dir;
    std::vector<HiddenFile> files = fixtures::numbered_hidden_files();
    files[10] = {"FAR.BIN", 2097152 + 5, 2, pattern("far", 4096)};
    ASSERT_TRUE(fixtures::write_sparse_file(dir / "disc.iso", fixtures::image_patches(files)));
    ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir.path()}).status, 0);
    write(dir / "ISO/FAR.BIN", pattern("new far", 4096));
    write(dir / "ISO/FILE001.BIN", pattern("FILE001.BIN", sector) + "+");

    const support::Run run = support::run_program(VIMPACK, {"--patch", "change.vcdiff", "disc.iso"}, {dir.path()});

    EXPECT_EQ(run.status, 0) << run.err;
    // The new bytes, and a window of a few dozen bytes for each 8 MiB copied.
    EXPECT_LE(support::file_size(dir / "change.vcdiff"), 4096 + 1 + 32 * (support::file_size(dir / "disc.iso") >> 23));
    const support::Run compared = support::run_shell_line(
        std::string("'") + XDELTA3 + "' -d -c -s disc.iso change.vcdiff | cmp - disc.new.iso", {dir.path()});
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
}

}  // namespace

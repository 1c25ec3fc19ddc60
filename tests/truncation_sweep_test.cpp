// Every fixture cut at every byte, walked in memory with recording outputs: nothing is
// read outside the input, no unsafe name reaches the output side, and what is written is
// what the whole input gives, less what was cut off.
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <tuple>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "extract_archive.hpp"
#include "extract_hidden.hpp"
#include "fixtures.hpp"
#include "hidden_table.hpp"
#include "recording.hpp"

namespace {

using Written = std::set<std::tuple<std::string, std::uint64_t, std::uint64_t>>;

using recording::null_stream;

struct Extraction {
    Written files;
    int status;
};

// Runs `extract` over `bytes` and checks what every walk must hold, whatever the bytes.
template <typename Extract>
Extraction extract_recorded(std::string_view bytes, const char* tool, Extract extract) {
    recording::CountingInput input(bytes);
    recording::Recording recorded;
    recording::RecordingFolder root("out", recorded);
    frame::Diagnostics diagnostics(tool, null_stream());
    extract(input, root, diagnostics);
    EXPECT_EQ(recorded.unsafe_names, 0);
    EXPECT_EQ(input.reads_outside, 0u);
    Extraction extraction{{}, diagnostics.status()};
    for (const recording::RecordedFile& file : recorded.files) {
        extraction.files.insert({file.path, file.offset, file.sectors});
    }
    return extraction;
}

void extract_dat(const frame::Input& input, frame::OutputFolder& root, frame::Diagnostics& diagnostics) {
    archive::extract_archive(input, "cut.dat", root, null_stream(), diagnostics);
}

// As vimlorn extracts: the table read whole, then its files.
void extract_iso(const frame::Input& input, frame::OutputFolder& root, frame::Diagnostics& diagnostics) {
    if (const std::optional<hidden::HiddenTable> table = hidden::read_image_table(input, "cut.iso", diagnostics)) {
        hidden::extract_hidden_table(*table, input, "cut.iso", root, null_stream(), diagnostics);
    }
}

// Where a file of an archive cut at `cut` is extracted: when its table's id and base and
// its entry's name, size and start all lie before the cut (its data may not).
bool entry_before(const std::vector<fixtures::DatTable>& tables, const std::string& path, std::size_t cut) {
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (std::size_t e = 0; e < tables[t].files.size(); ++e) {
            const std::string folder = "Table " + std::to_string(static_cast<std::int32_t>(tables[t].id));
            const std::string suffix = "/" + folder + "/" + tables[t].files[e].name;
            if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            const std::uint64_t record_end = 32 * t + 8, entry_end = tables[t].base_sector * 2048ull + 48 * e + 44;
            return cut >= record_end && cut >= entry_end;
        }
    }
    ADD_FAILURE() << path << " is not a file of the archive";
    return false;
}

TEST(TruncationSweepTest, ArchiveLosesOnlyWhatWasCutOff) {
    const std::vector<fixtures::DatTable> tables = {
        {3, 1, {{"a", 4, 2, "a"}, {"b", 6, 1, "b"}, {"../x", 7, 1, "x"}}},
        {0xFFFFFFFF, 2, {{"c", 8, 1, "c"}}},
        {5, 3, {}},
    };
    const std::string archive = fixtures::make_dat(tables);
    ASSERT_LE(archive.size(), 64u * 1024);
    const Extraction whole = extract_recorded(archive, "korbex", extract_dat);
    EXPECT_EQ(whole.files.size(), 3u);
    EXPECT_EQ(whole.status, 1);  // the unsafe name
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Extraction part = extract_recorded(std::string_view(archive).substr(0, cut), "korbex", extract_dat);
        Written expected;
        for (const auto& file : whole.files) {
            if (entry_before(tables, std::get<0>(file), cut)) expected.insert(file);
        }
        EXPECT_EQ(part.files, expected);
        EXPECT_LE(part.status, 1);
    }
}

TEST(TruncationSweepTest, ScriptDumpsShrinkAndStayClosed) {
    const std::vector<fixtures::Block> blocks = {{"one", "", "two"}, {}, {"three", "four", "five"}};
    const struct {
        const char* name;
        const dumpers::ScriptFormat& format;
        std::string script;
    } formats[] = {{"bin", dumpers::bin_format, fixtures::make_bin(blocks)},
                   {"ctd", dumpers::ctd_format, fixtures::make_ctd(blocks)}};
    for (const auto& f : formats) {
        for (std::size_t cut = 0; cut <= f.script.size(); ++cut) {
            SCOPED_TRACE(std::string(f.name) + " cut at " + std::to_string(cut));
            recording::CountingInput input(std::string_view(f.script).substr(0, cut));
            const frame::Result<bool> accepted = f.format.accepts(input);
            if (!accepted || !*accepted) {
                EXPECT_LT(cut, f.script.size());
                continue;
            }
            dumpers::StringSink sink;
            dumpers::TextDump dump(sink);
            frame::Diagnostics diagnostics(f.name, null_stream());
            dumpers::dump_blocks(input, "cut", f.format, dump, diagnostics);
            // Whatever was cut off is reported: a cut dump never passes for a whole one.
            if (sink.text != fixtures::dump_of(blocks)) {
                EXPECT_EQ(diagnostics.status(), 1);
            }
            if (cut == f.script.size()) {
                EXPECT_EQ(diagnostics.status(), 0);
            }
            EXPECT_EQ(input.reads_outside, 0u);
            EXPECT_LE(sink.text.size(), fixtures::dump_of(blocks).size());
            EXPECT_TRUE(sink.text.empty() || sink.text.substr(sink.text.size() - 3) == "\n\n\n");
            EXPECT_TRUE(cut < f.script.size() || sink.text == fixtures::dump_of(blocks));
        }
    }
}

TEST(TruncationSweepTest, ImageNeedsItsWholeTable) {
    const std::string image = fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()));
    const Extraction whole = extract_recorded(image, "vimlorn", extract_iso);
    EXPECT_EQ(whole.files.size(), 144u);
    std::vector<std::size_t> cuts;
    for (std::size_t cut = hidden::table_at - 64; cut <= hidden::table_end + 64; ++cut) cuts.push_back(cut);
    for (std::size_t cut = hidden::table_end; cut < image.size(); cut += 509) cuts.push_back(cut);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Extraction part = extract_recorded(std::string_view(image).substr(0, cut), "vimlorn", extract_iso);
        // Positions and sizes come from the table alone; the copy fills what is missing.
        EXPECT_EQ(part.files, cut >= hidden::table_end ? whole.files : Written{});
    }
}

}  // namespace

namespace {

// A full disk stops both extractors after the file that did not fit, with one message.
TEST(ExtractionTest, FullDiskStopsTheRun) {
    const std::string archive =
        fixtures::make_dat({{1, 1, {{"a", 4, 1, "a"}, {"b", 5, 1, "b"}}}, {2, 2, {{"c", 4, 1, "c"}}}});
    const std::string image = fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()));
    const struct {
        const char* tool;
        std::string bytes;
        void (*extract)(const frame::Input&, frame::OutputFolder&, frame::Diagnostics&);
    } cases[] = {{"korbex", archive, extract_dat}, {"vimlorn", image, extract_iso}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        recording::CountingInput input(c.bytes);
        recording::Recording recorded;
        recorded.fill_error = ENOSPC;
        recording::RecordingFolder root("out", recorded);
        frame::Diagnostics diagnostics(c.tool, null_stream());
        c.extract(input, root, diagnostics);
        EXPECT_EQ(recorded.files.size(), 1u);
        EXPECT_EQ(diagnostics.reported(), 1);
        EXPECT_EQ(diagnostics.status(), 1);
    }
}

}  // namespace

// Extraction with worker threads shows exactly what a serial run shows: the same lines,
// messages, status and files, whatever the names, faults and sizes.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::pattern;

struct Outcome {
    support::Run run;
    std::map<std::string, std::string> tree;
};

Outcome run_with(const char* program, const std::string& input, const std::string& bytes, const char* workers) {
    support::TempDir dir;
    EXPECT_TRUE(fixtures::write_file(dir / input, bytes));
    support::RunOptions options{dir.path()};
    options.environment = {{"TOOLS_EXTRACT_WORKERS", workers}};
    Outcome outcome{support::run_program(program, {input}, options), {}};
    outcome.tree = support::read_tree(dir.path());
    return outcome;
}

void expect_same(const Outcome& serial, const Outcome& parallel) {
    EXPECT_EQ(parallel.run.status, serial.run.status);
    EXPECT_EQ(parallel.run.out, serial.run.out);
    EXPECT_EQ(parallel.run.err, serial.run.err);
    EXPECT_TRUE(support::same_tree(parallel.tree, serial.tree));
}

TEST(ParallelCli, ArchiveExtractsAsASerialRunDoes) {
    // Tables that share a folder, files that share a name (the last one written must win,
    // though a big earlier one takes longer), names differing only in case, unsafe names,
    // empty files and data cut off by the end of the archive.
    std::vector<fixtures::DatTable> tables;
    for (std::uint32_t t = 0; t < 3; ++t) {
        fixtures::DatTable table{t == 2 ? 1u : t + 1, 1 + 2000 * t, {}};
        for (std::uint32_t i = 0; i < 120; ++i) {
            const std::uint32_t sectors = i % 7 == 0 ? 64 : i % 3;
            std::string name = i % 10 == 0 ? "same.bin" : "file" + std::to_string(i);
            if (i % 17 == 0) name = "../escape" + std::to_string(i);
            if (i % 19 == 0) name = "CASE" + std::to_string(i % 2);
            table.files.push_back(
                {name, 20 + 16 * i, sectors, pattern(name + std::to_string(t * 1000 + i), sectors * 2048)});
        }
        tables.push_back(table);
    }
    tables.back().files.push_back({"past.bin", 100000, 4, ""});  // past the end
    const std::string archive = fixtures::make_dat(tables);
    expect_same(run_with(KORBEX, "a.dat", archive, "1"), run_with(KORBEX, "a.dat", archive, "4"));
}

TEST(ParallelCli, ImageExtractsAsASerialRunDoes) {
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    for (std::size_t i = 0; i < files.size(); i += 5) files[i].name = "SAME.BIN";
    files[7].name = "../x";
    files[143] = {"LAST.BIN", 3000, 8, pattern("last", 2048)};  // cut off by the end
    const std::string image = fixtures::flatten(fixtures::image_patches(files));
    expect_same(run_with(VIMLORN, "d.iso", image, "1"), run_with(VIMLORN, "d.iso", image, "4"));
}

}  // namespace

// Writes the fuzzers' seed corpora, made by the fixture builders: one folder per target.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bin_script.hpp"
#include "fixtures.hpp"
#include "insert_case.hpp"
#include "recording.hpp"
#include "table_file.hpp"

namespace {

bool write_seeds(const std::string& folder, const std::vector<std::string>& seeds) {
    ::mkdir(folder.c_str(), 0777);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (!fixtures::write_file(folder + "/seed" + std::to_string(i), seeds[i])) return false;
    }
    return true;
}

// Scripts whose strings hold markers, heads and CR LF, dumped as they are or saved by an
// editor, unchanged or with an edit that fits, one that moves and one that looks added.
std::vector<std::string> insert_seeds() {
    using namespace fuzz_insert;
    const std::vector<InsertCase> cases = {
        {0, 0, {{"a<end>\n\n<start>b", "c"}, {}, {"x"}}, ""},
        {ctd | crlf | edit,
         1,
         {{"Hello\r\nthere", "bye"}, {}, {"a<end>\r\n\r\n<start>b", "Line one\r\n"}},
         "BYE, and longer than before"},
        {in_order | shuffled | bom, 0, {{"x\n\n\n[FILE 2]\n\n", "y", "w"}, {"z<end>\n\n\n\n\n[FILE 3]\n\n"}}, ""},
        {edit, 3, {{"one", "two"}, {"three", "four\nlines"}}, "4\r\nlines"},
        {ctd | edit, 1, {{"one", "two"}}, "t<end>\n\n<start>w"},
    };
    std::vector<std::string> seeds;
    for (const InsertCase& c : cases) seeds.push_back(encode(c));
    return seeds;
}

// A table, a 0 byte and a dump: the fixed script's dump through the table unchanged, and
// edited (a text the table encodes, one in escapes, a 0 byte as an escape, one the table
// cannot encode, saved with CR LF, one whose bytes would read back as another text); the
// forms translators' tables hold (a text twice, placeholders, 00, a labelled line break, a
// split the longest text misses), a table in Shift-JIS and one in UTF-16; a table refused
// for bytes given twice.
std::vector<std::string> table_seeds() {
    const std::string table = fixtures::table_fuzz_table();
    const std::string script = fixtures::make_bin(fixtures::table_fuzz_script());
    frame::MemoryInput input(script);
    dumpers::StringSink dumped;
    const dumpers::ReadTable read = dumpers::read_table(table);
    dumpers::TextDump dump(dumped, &*read.table);
    frame::Diagnostics diagnostics("make_seeds", recording::null_stream());
    dumpers::dump_blocks(input, "seed", dumpers::bin_format, dump, diagnostics);
    const auto edited = [&dumped](std::string_view from, std::string_view to) {
        std::string text = dumped.text;
        return text.replace(text.find(from), from.size(), to);
    };
    return {table + '\0' + dumped.text,
            table + '\0' + edited("Hello", "\xE3\x81\x82<$82>ab\nba"),
            table + '\0' + edited("abba", "<$00>"),
            table + '\0' + fixtures::saved_with_crlf(edited("world", "\xE2\x82\xAC")),
            table + "F0=[wait]\nF041=[name]\n" + '\0' + edited("Hello", "B[wait]A[wait]<$F0>B"),
            table + "C1=A\n01\n02=\n00=<end>\n*FD=<nl>\n03=ab\n04=bc\n05=a\n" + '\0' +
                edited("Hello", "A<nl>abc\n<nl>\nA\xE2\x82\xAC\xE2\x82\xACz"),
            "#shift_jis\n82A0=\x82\xA0\n8140=\x81\x40\n41=A\n" + std::string(1, '\0') +
                edited("Hello",
                       "\xE3\x81\x82"
                       "A"),
            std::string("\xFF\xFE"
                        "4\0"
                        "1\0"
                        "=\0"
                        "A\0"
                        "\n\0",
                        12) +
                '\0' + dumped.text,
            "41=A\n41=B\n" + std::string(1, '\0')};
}

// Numbered files with a namesake, one over the table's sectors and one that the image's
// end cuts short.
std::vector<fixtures::HiddenFile> image_pack_files() {
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    files[5].name = files[4].name;
    files[11] = {"TABLE.BIN", 581, 3, ""};
    files[143] = {"LAST.BIN", 860, 40, ""};
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir(root.c_str(), 0777);
    using fixtures::pattern;
    const std::vector<fixtures::Block> script = {{"one", "two", ""}, {}, {"three"}};
    std::vector<fixtures::HiddenFile> hidden = fixtures::numbered_hidden_files();
    hidden[3].name = "../x";
    const std::string table = fixtures::image_patches(hidden)[0].bytes;
    const bool ok =
        write_seeds(root + "/archive",
                    {fixtures::make_dat({{1, 1, {{"a", 1, 1, "a"}, {"b", 0, 2, ""}}}, {0xFFFFFFFF, 3, {}}}),
                     fixtures::make_dat({{7, 1, {{"../x", 1, 1, "x"}, {"..", 2, 1, ""}}}}), fixtures::make_dat({})}) &&
        write_seeds(root + "/bin", {fixtures::make_bin(script), fixtures::make_bin({})}) &&
        write_seeds(root + "/ctd", {fixtures::make_ctd(script), fixtures::make_ctd({})}) &&
        // korpack's plan: an archive, then 8 bytes that choose the edits.
        write_seeds(root + "/pack",
                    {fixtures::make_dat({{1, 1, {{"a", 1, 1, "a"}, {"b", 2, 2, "b"}, {"c", 4, 1, "c"}}}}) +
                         "\x01\x02\x03\x04\x05\x06\x07\x08",
                     fixtures::make_dat(
                         {{3, 1, {{"small", 1, 2, pattern("s", 4096)}, {"wide", 3, 2, "w"}, {"inner", 4, 1, ""}}},
                          {3, 10, {{"small", 1, 1, "later"}}}}) +
                         std::string(8, '\xFF')}) &&
        write_seeds(root + "/hidden", {table, table.substr(0, 100)}) &&
        // vimpack's plan: 8 bytes that choose the edits, the ISO 9660 byte, the image's size
        // past its table (sectors, then bytes), then the table: with and without
        // descriptors, and with namesakes, an entry over the table and a short last sector.
        write_seeds(root + "/image_pack", {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x03\x30\x01\x00\x00") + table,
                                           std::string(8, '\xFF') + std::string("\x00\x10\x01\x07\x00") +
                                               fixtures::image_patches(image_pack_files())[0].bytes}) &&
        write_seeds(root + "/dump",
                    {fixtures::dump_of(fixtures::dump_fuzz_script()),
                     fixtures::dump_of({{"ONE", "two\nlines, longer", "x"}, {}, {"", "four"}, {"y"}}),
                     "\xEF\xBB\xBF[FILE 1]\r\n\r\n<start>one<end>\r\n\r\n",
                     fixtures::dump_with_originals(fixtures::dump_fuzz_script(), fixtures::dump_fuzz_script())}) &&
        write_seeds(root + "/insert", insert_seeds()) && write_seeds(root + "/table", table_seeds()) &&
        // A code page's number (0: 932, 3: Windows-1252), a string, a 0 and its edited text.
        write_seeds(root + "/encoding",
                    {std::string("\x00\x82\xA0\x93\xFA\xB1\x85\x40\r\n\0", 11) + "\xE2\x89\x92<$81>@\xEF\xBD\xB1\n",
                     std::string("\x03"
                                 "caf\xE9\x81\0na\xC3\xAFve\xE2\x82\xAC",
                                 16)});
    if (!ok) std::perror("make_seeds");
    return ok ? 0 : 1;
}

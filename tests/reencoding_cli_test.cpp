// A dump an editor read in a Windows code page and saved as UTF-8, end to end: the
// inserters refuse it, at --check too, and let real edits in; the dumpers say when strings
// are not UTF-8, so that an editor must keep the dump's bytes.
#include <gtest/gtest.h>

#include "check_run.hpp"
#include "code_page.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "script_tools.hpp"

namespace {

using fixtures::Block;

using Tools = support::ScriptTools;
const Tools& bin = support::bin_tools;
const Tools& ctd = support::ctd_tools;

// Shift-JIS: kana, a pair whose second byte is 5C ("\" on its own), a kanji, half-width
// katakana; and an ASCII string.
const std::vector<Block> shift_jis = {
    {"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", "Hello"}, {}, {"\x83\x5C\x83\x74\x83\x67\n\x88\xEA\xB1"}};
// Windows-1252: accents, a CR LF of the script's own, the euro sign and a byte 1252 leaves
// undefined.
const std::vector<Block> latin = {{"caf\xE9", "bye"}, {}, {"na\xEFve\r\n\x80 5\x81"}};
// UTF-8 already.
const std::vector<Block> utf8 = {{"caf\xC3\xA9", "bye"}, {}, {"plain"}};

// What an editor makes of a dump it opens in `page` and saves as UTF-8.
std::string opened_in(const frame::CodePage& page, const std::string& dump) {
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(page);
    EXPECT_TRUE(reader) << page.name;
    std::string text;
    EXPECT_EQ(reader ? (*reader)->read(dump, text) : std::nullopt, std::nullopt) << "a byte the editor cannot read";
    return text;
}
std::string as_is(std::string text) { return text; }
std::string with_bom(std::string text) { return "\xEF\xBB\xBF" + text; }
std::string with_bom_and_crlf(std::string text) { return with_bom(fixtures::saved_with_crlf(text)); }

const std::string bom_note = "\"event.txt\": starts with a UTF-8 byte-order mark, which is not part of the dump\n";
const std::string crlf_note = "\"event.txt\": has CRLF line ends throughout, read as LF\n";

// The dump's strings as the translator left them, and what the editor did on saving.
struct SavedDump {
    const char* name;
    std::vector<Block> script;
    std::vector<Block> edited;       // before the editor's conversion
    const frame::CodePage* read_in;  // none: saved in its own bytes
    std::string (*saved)(std::string text);
    std::string notes;  // the inserter's notes on the editor's changes
    std::string err;    // after the notes and "<tool>: ": the refusal, or none when it goes in
};
void PrintTo(const SavedDump& c, std::ostream* out) { *out << c.name; }

class ReencodedDump : public testing::TestWithParam<std::tuple<Tools, SavedDump>> {
protected:
    const Tools& tools() const { return std::get<0>(GetParam()); }
    std::string input() const { return std::string("event") + tools().extension; }
    support::TempDir dir_;
};

// Each line of `lines` as `tool` writes it on standard error.
std::string said_by(const std::string& tool, const std::string& lines) {
    std::string said;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at) + 1;
        said += tool + ": " + lines.substr(at, end - at);
        at = end;
    }
    return said;
}

// The refusal of strings of the page's bytes, which names the page's --encoding too.
std::string reencoded(const char* count, const char* page, const char* encoding) {
    return std::string("\"event.txt\": ") + count + " read as " + page +
           " and saved as UTF-8 though nobody edited them (an editor opened the dump in the wrong encoding); save "
           "the dump in its own bytes, as it was dumped, and run again, or dump and insert with --encoding " +
           encoding + "; nothing written\n";
}

// Refused with nothing written, at --check the same; or, with real edits, put in.
TEST_P(ReencodedDump, IsRefusedWhileRealEditsGoIn) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const SavedDump& c = std::get<1>(GetParam());
    const std::string script = tools().make(c.script, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), script));
    const std::string dump = fixtures::dump_of(c.edited);
    const std::string saved = c.saved(c.read_in ? opened_in(*c.read_in, dump) : dump);
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", saved));

    support::Run run = support::check_then_run(tools().inserter, {input()}, dir_.path());

    EXPECT_EQ(run.err, said_by(tools().inserter_name, c.notes + c.err));
    std::map<std::string, std::string> tree = support::read_tree(dir_.path());
    if (!c.err.empty()) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(tree, (std::map<std::string, std::string>{{input(), script}, {"event.txt", saved}}));
        // The way on it names: the editor's text is the code page's, as --encoding reads it.
        const std::size_t named = c.err.find("--encoding ");
        if (named == std::string::npos) return;
        const std::string page = c.err.substr(named + 11, c.err.find(';', named) - named - 11);
        run = support::check_then_run(tools().inserter, {"--encoding", page, input()}, dir_.path());
        EXPECT_EQ(run.err, said_by(tools().inserter_name, c.notes));
        tree = support::read_tree(dir_.path());
    }
    // Put in: the new script dumps as edited.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(tree.size(), 3u);
    support::TempDir other;
    ASSERT_TRUE(fixtures::write_file(other / input(), tree.at(std::string("event.new") + tools().extension)));
    ASSERT_EQ(support::run_program(tools().dumper, {input()}, {other.path()}).status, 0);
    EXPECT_EQ(support::read_file(other / "event.txt"), fixtures::dump_of(c.edited));
}

// The latin script with its strings as an editor of bytes left them, one edited.
std::vector<Block> latin_edited(std::string first) {
    std::vector<Block> edited = latin;
    edited[0][0] = std::move(first);
    return edited;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReencodedDump,
    testing::Combine(
        testing::Values(bin, ctd),
        testing::Values(
            SavedDump{"latin_read_as_1252", latin, latin, &frame::windows_1252, as_is, "",
                      reencoded("2 strings were", "Windows-1252", "windows-1252")},
            SavedDump{"latin_read_as_1252_bom_crlf", latin, latin, &frame::windows_1252, with_bom_and_crlf,
                      bom_note + crlf_note, reencoded("2 strings were", "Windows-1252", "windows-1252")},
            SavedDump{"shift_jis_read_as_932", shift_jis, shift_jis, &frame::windows_932, as_is, "",
                      reencoded("2 strings were", "Shift-JIS (code page 932)", "shift_jis")},
            SavedDump{"shift_jis_read_as_932_bom", shift_jis, shift_jis, &frame::windows_932, with_bom, bom_note,
                      reencoded("2 strings were", "Shift-JIS (code page 932)", "shift_jis")},
            SavedDump{"shift_jis_read_as_932_bom_crlf", shift_jis, shift_jis, &frame::windows_932, with_bom_and_crlf,
                      bom_note + crlf_note, reencoded("2 strings were", "Shift-JIS (code page 932)", "shift_jis")},
            // A real edit of an ASCII string changes nothing: the others are still re-encoded.
            SavedDump{"one_ascii_edit_read_as_1252",
                      latin,
                      {{"caf\xE9", "BYE"}, {}, {"na\xEFve\r\n\x80 5\x81"}},
                      &frame::windows_1252,
                      as_is,
                      "",
                      reencoded("2 strings were", "Windows-1252", "windows-1252")},
            // "é" saved as "Ã©".
            SavedDump{"utf8_read_as_1252", utf8, utf8, &frame::windows_1252, as_is, "",
                      "\"event.txt\": 1 string was read as Windows-1252 and saved as UTF-8 though nobody edited it "
                      "(an editor opened the dump in the wrong encoding); save the dump in its own bytes, as it "
                      "was dumped, and run again; nothing written\n"},
            // Real edits: in the dump's own bytes, and in UTF-8 over an ASCII string.
            SavedDump{"latin_edited_in_its_bytes", latin, latin_edited("caf\xE9 cr\xE8me"), nullptr, as_is, "", ""},
            SavedDump{"utf8_edited",
                      utf8,
                      {{"caf\xC3\xA9 cr\xC3\xA8me", "b\xC3\xBF"}, {}, {"plain"}},
                      nullptr,
                      as_is,
                      "",
                      ""})),
    [](const auto& test) { return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name; });

// A table dump is UTF-8 already: opened as Windows-1252 and saved as UTF-8, its "é" becomes
// "Ã©" and the dump is refused; an edit of its text in UTF-8 goes in.
class ReencodedTableDump : public testing::TestWithParam<Tools> {};

TEST_P(ReencodedTableDump, IsRefusedWhileRealEditsGoIn) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const Tools& tools = GetParam();
    support::TempDir dir;
    const std::string input = std::string("event") + tools.extension;
    const std::string script = tools.make({{"caf\xE9", "bye"}}, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir / input, script));
    ASSERT_TRUE(fixtures::write_file(dir / "table.tbl", "61=a\n62=b\n63=c\n65=e\n66=f\n79=y\nE9=\xC3\xA9\n"));
    const support::Run dumped = support::run_program(tools.dumper, {"--table", "table.tbl", input}, {dir.path()});
    ASSERT_EQ(dumped.status, 0);
    ASSERT_EQ(dumped.err, "");  // no note: the table's text is UTF-8
    const std::string dump = support::read_file(dir / "event.txt");
    ASSERT_EQ(dump, fixtures::dump_of({{"caf\xC3\xA9", "bye"}}));

    const std::string saved = opened_in(frame::windows_1252, dump);
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", saved));
    const support::Run refused = support::check_then_run(tools.inserter, {"--table", "table.tbl", input}, dir.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, std::string(tools.inserter_name) +
                               ": \"event.txt\": 1 string was read as Windows-1252 and saved as UTF-8 though nobody "
                               "edited it (an editor opened the dump in the wrong encoding); save the dump in its own "
                               "bytes, as it was dumped, and run again; nothing written\n");
    EXPECT_EQ(support::list_tree(dir.path()).size(), 3u);

    const std::string edited =
        fixtures::dump_of({{"\xC3\xA9"
                            "b\xC3\xA9",
                            "bye"}});
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", edited));
    const support::Run inserted = support::check_then_run(tools.inserter, {"--table", "table.tbl", input}, dir.path());
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.err, "");
    support::TempDir other;
    ASSERT_TRUE(fixtures::write_file(other / "table.tbl", support::read_file(dir / "table.tbl")));
    ASSERT_TRUE(
        fixtures::write_file(other / input, support::read_file(dir / ("event.new" + std::string(tools.extension)))));
    ASSERT_EQ(support::run_program(tools.dumper, {"--table", "table.tbl", input}, {other.path()}).status, 0);
    EXPECT_EQ(support::read_file(other / "event.txt"), edited);
}

INSTANTIATE_TEST_SUITE_P(Tools, ReencodedTableDump, testing::Values(bin, ctd),
                         [](const auto& test) { return std::string(test.param.name); });

struct NoteCase {
    const char* name;
    std::vector<Block> script;
    bool table;
    const char* note;  // after "<tool>: ", or none
};
void PrintTo(const NoteCase& c, std::ostream* out) { *out << c.name; }

class DumperNote : public testing::TestWithParam<std::tuple<Tools, NoteCase>> {};

// Said once, counting strings; the dump is the same.
TEST_P(DumperNote, SaysHowManyStringsAreNotUtf8) {
    const Tools& tools = std::get<0>(GetParam());
    const NoteCase& c = std::get<1>(GetParam());
    support::TempDir dir;
    const std::string input = std::string("event") + tools.extension;
    ASSERT_TRUE(fixtures::write_file(dir / input, tools.make(c.script, fixtures::BlockLayout::reversed)));
    // Bytes it does not map are shown as "<$XX>": the text is UTF-8 whatever the bytes.
    ASSERT_TRUE(fixtures::write_file(dir / "table.tbl", "61=a\n"));
    std::vector<std::string> arguments = {input};
    if (c.table) arguments = {"--table", "table.tbl", input};

    const support::Run run = support::run_program(tools.dumper, arguments, {dir.path()});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.note ? tools.dumper_name + (": " + std::string(c.note)) + "\n" : "");
    if (!c.table) {
        EXPECT_EQ(support::read_file(dir / "event.txt"), fixtures::dump_of(c.script));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumperNote,
    testing::Combine(
        testing::Values(bin, ctd),
        testing::Values(
            NoteCase{"latin", latin, false,
                     "\"event.txt\": 2 strings hold bytes that are not UTF-8: an editor must keep the dump's bytes "
                     "as they are, not convert it to UTF-8, or dump with --table FILE"},
            NoteCase{"shift_jis", shift_jis, false,
                     "\"event.txt\": 2 strings hold bytes that are not UTF-8: an editor must keep the dump's bytes "
                     "as they are, not convert it to UTF-8, or dump with --table FILE"},
            // A character cut short by the end of its string.
            NoteCase{"one_cut_short",
                     {{"ok", "caf\xC3"}, {"\xC3\xA9"}},
                     false,
                     "\"event.txt\": 1 string holds bytes that are not UTF-8: an editor must keep the dump's bytes "
                     "as they are, not convert it to UTF-8, or dump with --table FILE"},
            NoteCase{"utf8", utf8, false, nullptr}, NoteCase{"with_a_table", latin, true, nullptr})),
    [](const auto& test) { return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name; });

}  // namespace

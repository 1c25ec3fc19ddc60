// Fuzzes the inserters on scripts made from the fuzzer's bytes (insert_case.hpp): the
// script is dumped in memory, saved as an editor might, perhaps with one string edited,
// and inserted. An unchanged dump must give the script byte for byte; an edited one that
// is taken must give a script whose dump shows every other string as it was.
#include <cstdint>
#include <string>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "dump_reader.hpp"
#include "fixtures.hpp"
#include "fuzz_check.hpp"
#include "insert_case.hpp"
#include "insert_script.hpp"
#include "line_ends.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"
#include "script_layout.hpp"
#include "script_text.hpp"

namespace {

using fuzz_insert::InsertCase;

std::string saved(const InsertCase& c, std::string dump) {
    if (c.choices & fuzz_insert::crlf) dump = fixtures::saved_with_crlf(std::move(dump));
    if (c.choices & fuzz_insert::bom) dump = "\xEF\xBB\xBF" + dump;
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InsertCase c = fuzz_insert::decode({reinterpret_cast<const char*>(data), size});
    const bool is_ctd = c.choices & fuzz_insert::ctd;
    const dumpers::ScriptFormat& format = is_ctd ? dumpers::ctd_format : dumpers::bin_format;
    const auto layout_choice =
        c.choices & fuzz_insert::in_order ? fixtures::BlockLayout::in_order : fixtures::BlockLayout::reversed;
    const auto order =
        c.choices & fuzz_insert::shuffled ? fixtures::StringOrder::shuffled : fixtures::StringOrder::table;
    const std::string script = is_ctd ? fixtures::make_ctd(c.blocks, layout_choice, order)
                                      : fixtures::make_bin(c.blocks, layout_choice, order);
    frame::MemoryInput input(script);
    const frame::Result<bool> accepted = format.accepts(input);
    if (!accepted || !*accepted) return 0;  // more blocks than a .ctd holds
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    const frame::Result<dumpers::ScriptLayout> read = dumpers::read_layout(input, "fuzz", format, diagnostics);
    FUZZ_CHECK(read);  // in memory, every read succeeds
    const dumpers::ScriptLayout& layout = *read;
    FUZZ_CHECK(!layout.cut_off && !layout.too_many);
    const std::string dumped = support::script_text(format, script);
    FUZZ_CHECK(dumped == fixtures::dump_of(c.blocks));

    std::vector<fixtures::Block> edited = c.blocks;
    fixtures::Block* target_block = nullptr;
    std::size_t target = 0;
    if (c.choices & fuzz_insert::edit && !layout.strings.empty()) {
        const dumpers::ScriptString& string = layout.strings[c.target % layout.strings.size()];
        target_block = &edited[string.section - 1];
        target = string.number - 1;
        (*target_block)[target] = c.replacement;
    }
    std::string original_text = saved(c, dumped);
    dumpers::undo_editor(original_text);
    std::string text = saved(c, fixtures::dump_of(edited));
    const dumpers::EditorChanges changes = dumpers::undo_editor(text);
    const dumpers::InsertedDump inserted = dumpers::insert_dump(input, layout, text, changes.crlf);
    // An edit that is its original read in a code page is taken for an editor's re-encoding.
    if (inserted.reencoding) {
        FUZZ_CHECK(text != original_text && inserted.reencoding->strings == 1 && !inserted.placement.fault);
        return 0;
    }
    const dumpers::Placement& placement = inserted.placement;
    if (text != original_text && placement.fault) return 0;
    FUZZ_CHECK(!placement.fault);
    recording::MemoryFile file;
    const rebuild::RebuildResult result = rebuild::write_rebuilt(input, placement.output, file);
    FUZZ_CHECK(result.read.error() == 0 && result.written.error() == 0);
    if (text == original_text) {
        FUZZ_CHECK(placement.changed.empty());
        FUZZ_CHECK(file.bytes == script);
        return 0;
    }
    // The edited string as the inserter read it: the script's own when only its line ends
    // differ.
    std::string now = c.replacement;
    if (changes.crlf) dumpers::fold_line_ends(now);
    const std::string& before = c.blocks[static_cast<std::size_t>(target_block - edited.data())][target];
    const bool changed = !dumpers::same_but_line_ends(before, now, changes.crlf);
    (*target_block)[target] = changed ? now : before;
    FUZZ_CHECK(placement.changed.size() == (changed ? 1u : 0u));
    FUZZ_CHECK(support::script_text(format, file.bytes) == fixtures::dump_of(edited));
    return 0;
}

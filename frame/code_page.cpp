// The names users give code pages.
#include "code_page.hpp"

#include "letter_case.hpp"

namespace frame {
namespace {

struct NamedPage {
    const char* name;
    CodePage page;
};

// Order matters: code_page_given_name returns the first entry with a matching number, so page 932
// gives "shift_jis", and moving "cp932" above it would change that answer.
constexpr NamedPage named_pages[] = {
    {"shift_jis", windows_932},
    {"sjis", windows_932},
    {"cp932", windows_932},
    {"euc-jp", euc_jp},
    {"latin1", latin_1},
    {"iso-8859-1", latin_1},
    {"windows-1250", windows_1250},
    {"cp1250", windows_1250},
    {"windows-1251", windows_1251},
    {"cp1251", windows_1251},
    {"windows-1252", windows_1252},
    {"cp1252", windows_1252},
};

}  // namespace

std::optional<CodePage> code_page_named(std::string_view name) {
    for (const NamedPage& named : named_pages) {
        if (same_ignoring_case(name, named.name)) return named.page;
    }
    return std::nullopt;
}

std::optional<std::string_view> code_page_given_name(const CodePage& page) {
    for (const NamedPage& named : named_pages) {
        // Pages are matched by number alone; the display name and the three-byte lead play no
        // part.
        if (named.page.number == page.number) return named.name;
    }
    return std::nullopt;
}

std::string code_page_names() {
    std::string names;
    // The separator goes before each name except the first, so the list has no trailing comma.
    for (const NamedPage& named : named_pages) names += (names.empty() ? "" : ", ") + std::string(named.name);
    return names;
}

}  // namespace frame

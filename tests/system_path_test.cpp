// Windows: the paths the user gives, as the tools hand them to the system.
#include <gtest/gtest.h>

#include "system.hpp"

namespace {

struct PathCase {
    const char* name;
    std::string given;
    std::wstring expected;  // after "\\?\" and the working folder, when `relative`
    bool relative;
};

// Absolute, in the form without the limit of 260 characters, resolved as Windows resolves
// a path; the system's own forms are kept as given.
TEST(SystemPathTest, MadeAbsoluteAsWindowsResolvesThem) {
    std::wstring working(32768, L'\0');
    working.resize(::GetCurrentDirectoryW(static_cast<DWORD>(working.size()), working.data()));
    if (working.back() != L'\\') working += L'\\';
    const std::string long_name(300, 'n');
    const PathCase cases[] = {
        {"relative_with_slashes", "a/b.dat", L"a\\b.dat", true},
        {"dot_and_dot_dot", "a/./b/../c.dat", L"a\\c.dat", true},
        {"ending_dots_and_spaces_dropped", "ab./x. .", L"ab\\x", true},
        {"longer_than_260", "d/" + long_name, L"d\\" + std::wstring(300, L'n'), true},
        {"drive", "C:/x/../y", L"\\\\?\\C:\\y", false},
        {"server_share", "\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x", false},
        {"already_long_form", "\\\\?\\C:\\x\\..\\y.", L"\\\\?\\C:\\x\\..\\y.", false},
        {"empty", "", L"", false},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const frame::Result<std::wstring> made = frame::windows::system_path(c.given);
        ASSERT_TRUE(made);
        EXPECT_TRUE(*made == (c.relative ? L"\\\\?\\" + working + c.expected : c.expected));
    }
}

}  // namespace

// The editor of the walk-through tests: makes the one edit the test states (the text in
// STATED_EDIT_FROM replaced by STATED_EDIT_TO, both ASCII) in the file it is given, as a user
// would in $EDITOR or Notepad, and fails when that text is not there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const char* from = std::getenv("STATED_EDIT_FROM");
    const char* to = std::getenv("STATED_EDIT_TO");
    if (argc != 2 || !from || !to || !*from) {
        std::fprintf(stderr, "usage: STATED_EDIT_FROM=text STATED_EDIT_TO=text stated_edit FILE\n");
        return 2;
    }
    std::string text;
    {
        std::ifstream file(argv[1], std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "stated_edit: \"%s\" is not in %s\n", from, argv[1]);
        return 1;
    }
    text.replace(at, std::string(from).size(), to);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    return file.flush() ? 0 : 1;
}

// Lists the files of a .dat archive without extracting them, using the installed readers.
#include <cstdio>
#include <memory>

#include "archive_walk.hpp"
#include "input.hpp"

namespace {

class Lister final : public archive::ArchiveVisitor {
public:
    // The folder name is printed before the indented file lines, so the listing reads as a tree
    // only if a table is visited before its files.
    bool table(const archive::TableRecord& table) override {
        std::printf("%s\n", archive::table_folder_name(table.id).c_str());
        return true;
    }
    bool file(const archive::TableRecord&, const archive::FileEntry& entry) override {
        // The cast gives %llu the type it requires, whatever integer type data_at has.
        std::printf("  %s: %u sectors at byte %llu\n", entry.name.c_str(), entry.sectors,
                    static_cast<unsigned long long>(entry.data_at));
        return true;
    }
    void unclosed(const archive::TableRecord*, int) override { std::printf("  (cut off)\n"); }
};

}  // namespace

// Status 2 means a wrong argument count or an input that did not open. Status 0 says only that the
// walk returned: a cut-off archive ends with it too.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const frame::Result<std::unique_ptr<frame::Input>> input = frame::open_input(argv[1]);
    if (!input) return 2;
    frame::ByteReader reader(**input);
    Lister lister;
    archive::walk_archive(reader, lister);
    return 0;
}

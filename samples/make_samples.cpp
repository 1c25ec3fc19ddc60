// Writes the synthetic sample inputs that the demo runs the tools on.
#include <cstdio>
#include <string>

#include "fixtures.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    using fixtures::pattern;
    const std::string archive = fixtures::make_dat({
        {1, 1, {{"title.tim", 1, 2, pattern("title", 4000)}, {"menu.tim", 3, 1, pattern("menu", 2048)}}},
        {2, 8, {{"field01.map", 1, 3, pattern("field", 6000)}}},
        {0xFFFFFFFF, 16, {{"readme.txt", 1, 1, "Synthetic sample archive.\n"}}},
    });
    const std::vector<fixtures::Block> script = {
        {"Welcome to the synthetic sample.", "Line one\nLine two"},
        {},
        {"Second block", "<start> and <end> are copied as they are"},
    };
    const bool ok =
        fixtures::write_file(folder + "/sample.dat", archive) &&
        fixtures::write_file(folder + "/script.bin", fixtures::make_bin(script)) &&
        fixtures::write_file(folder + "/event.ctd", fixtures::make_ctd(script)) &&
        fixtures::write_file(folder + "/packed.bin", "not a script") &&
        fixtures::write_sparse_file(folder + "/disc.iso", fixtures::image_patches(fixtures::numbered_hidden_files()));
    if (!ok) {
        std::perror("make_samples");
        return 1;
    }
    return 0;
}

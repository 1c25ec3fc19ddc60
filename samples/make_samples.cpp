// Writes the synthetic sample inputs that the demo and the walk-throughs run the tools on: a
// disc image whose hidden files hold the game's archive, which holds a script stored through
// a character table, so that the whole way from the image and back runs on the samples.
#include <cstdio>
#include <string>

#include "fixtures.hpp"

namespace {

using fixtures::pattern;

// The script's text as the game stores it: ASCII for itself, a few accented letters at
// bytes of the game's own (as a Western game's font puts them), 0xFE for a line break.
const std::vector<fixtures::Block> event_script = {
    {"Welcome to Quorvane.", "The caf\x82 by the harbour is open\xFE" "until the bell rings."},
    {"Captain: \x85 bient\x93t!", "Press any button."},
};

// The table a translator would write for it: every printable ASCII byte, the accented
// letters, the line break.
std::string event_table() {
    std::string table = "# The sample script's characters: bytes as stored = the text they stand for\n";
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        char line[16];
        std::snprintf(line, sizeof line, "%02X=%c\n", byte, byte);
        table += line;
    }
    return table + "82=\xC3\xA9\n85=\xC3\xA0\n8A=\xC3\xA8\n93=\xC3\xB4\n*FE\n";
}

// The archive, as the game has it and as the image holds it among the hidden files.
std::string game_archive() {
    return fixtures::make_dat({
        {1, 1, {{"title.tim", 1, 2, pattern("title", 4000)}, {"menu.tim", 3, 1, pattern("menu", 2048)}}},
        {2, 8,
         {{"field01.map", 1, 3, pattern("field", 6000)},
          {"event.bin", 4, 1, fixtures::make_bin(event_script, fixtures::BlockLayout::in_order)}}},
        {0xFFFFFFFF, 16, {{"readme.txt", 1, 1, "Synthetic sample archive.\n"}}},
    });
}

// The 144 numbered hidden files, the archive as FILE012.BIN past all of them.
std::vector<fixtures::Patch> disc_image(const std::string& archive) {
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    const auto sectors = static_cast<std::uint32_t>((archive.size() + fixtures::sector - 1) / fixtures::sector);
    files[12] = {"FILE012.BIN", 900, sectors, archive};
    return fixtures::image_patches(files);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string archive = game_archive();
    const std::vector<fixtures::Block> script = {
        {"Welcome to the synthetic sample.", "Line one\nLine two"},
        {},
        {"Second block", "<start> and <end> are copied as they are"},
    };
    const bool ok =
        fixtures::write_file(folder + "/sample.dat", archive) &&
        fixtures::write_file(folder + "/script.bin", fixtures::make_bin(script)) &&
        fixtures::write_file(folder + "/event.ctd", fixtures::make_ctd(script)) &&
        fixtures::write_file(folder + "/event.tbl", event_table()) &&
        fixtures::write_file(folder + "/packed.bin", "not a script") &&
        // A modder's new title screen, larger than the archive's, so that it moves.
        fixtures::write_file(folder + "/my-title.tim", pattern("my title", 3 * fixtures::sector)) &&
        fixtures::write_sparse_file(folder + "/disc.iso", disc_image(archive));
    if (!ok) {
        std::perror("make_samples");
        return 1;
    }
    return 0;
}

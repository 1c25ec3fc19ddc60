// vimlorn: the hidden file table, with its output side on disk.
#include "extract_hidden.hpp"

#include <memory>

#include "extract_file.hpp"
#include "hidden_table.hpp"

namespace hidden {

void extract_hidden_files(const frame::Input& input, const std::string& input_name,
                          frame::OutputFolder& folder, std::FILE* progress,
                          frame::Diagnostics& diagnostics) {
    frame::ByteReader reader(input);
    for (const HiddenEntry& entry : read_hidden_table(reader)) {
        frame::extract_file(input, {entry.name, entry.data_at, entry.sectors,
                                    {input_name, "", entry.number}, "Extracting " + entry.name + "\n"},
                            folder, progress, diagnostics);
    }
}

int run_vimlorn(const std::string& input_path, frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(input_path, frame::error_text(error));
    if (input->size() < table_end) {
        return diagnostics.fail(input_path, "too short to hold the hidden file table (" +
                                                std::to_string(table_end) + " bytes needed)");
    }
    const std::unique_ptr<frame::OutputFolder> folder = frame::open_output_folder("ISO", error);
    if (!folder) return diagnostics.fail("ISO", "cannot create directory: " + frame::error_text(error));
    extract_hidden_files(*input, input_path, *folder, stdout, diagnostics);
    return diagnostics.status();
}

}  // namespace hidden

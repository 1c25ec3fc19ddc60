// Extraction of one file.
#include "extract_file.hpp"

#include "file_name.hpp"

namespace frame {

// Writes one entry of an input into an output folder, turning a refused name or a failed step into
// a warning; describe says which entry a refused name belongs to.
std::string describe(const EntryPlace& place) {
    std::string text(place.input);
    text += ": ";
    if (!place.table.empty()) {
        text += place.table;
        text += ", ";
    }
    return text + "entry " + std::to_string(place.number);
}

void extract_file(const Input& input, const ExtractedFile& file, OutputFolder& folder,
                  std::FILE* progress, Diagnostics& diagnostics) {
    // Checked before the folder is asked for the file, so that a refused name creates nothing.
    if (const char* why = unsafe_file_name(file.name)) {
        diagnostics.warn(describe(file.place), "unsafe name " + quoted(file.name) + " (" + why + "), skipped");
        return;
    }
    int error = 0;
    const std::unique_ptr<OutputFile> output = folder.file(file.name, error);
    if (!output) {
        diagnostics.warn(quoted(folder.path_of(file.name)), "cannot create: " + error_text(error));
        return;
    }
    // Written by length, not as a format string: a "%" from an entry's name prints as itself.
    std::fwrite(file.progress_line.data(), 1, file.progress_line.size(), progress);
    if ((error = output->fill(input, file.offset, file.sectors)) != 0) {
        diagnostics.warn(quoted(folder.path_of(file.name)), "cannot write: " + error_text(error));
    }
}

}  // namespace frame

// vimlorn: the hidden file table, with its output side on disk.
#include "extract_hidden.hpp"

#include <memory>

#include "earlier_file.hpp"
#include "extraction.hpp"
#include "hidden_table.hpp"
#include "list_hidden.hpp"
#include "listing.hpp"
#include "namesakes.hpp"
#include "run_input.hpp"
#include "worker_threads.hpp"

namespace hidden {

// Takes an opened disc image to files on disk or to a printed list. run_vimlorn reads the whole
// table first, then either lists it or opens the folder and hands both to extract_hidden_table.
// That function walks the entries twice, once to record their names and once to extract them in
// table order. Errors gather in the one diagnostics object passed through the steps, and the exit
// status comes from it.
void extract_hidden_table(const HiddenTable& table, const frame::Input& input, const std::string& input_name,
                          frame::OutputFolder& folder, std::FILE* progress, frame::Diagnostics& diagnostics,
                          unsigned workers) {
    // No file's backup may take the name of another entry, earlier or later.
    frame::EntryBackups backups;
    frame::Namesakes namesakes;
    // The whole table goes in before the first extraction, because an early entry's answer depends
    // on names that come later: with one name at indexes 3 and 9, replaced is true for 3 and false
    // for 9.
    for (const HiddenEntry& entry : table) {
        backups.add("", entry.name);
        namesakes.add("", entry.name);
    }
    extract::Extraction extraction(input, progress, diagnostics, workers);
    // The folder outlives the extraction: shared without being owned.
    const std::shared_ptr<frame::OutputFolder> shared(std::shared_ptr<void>(), &folder);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const HiddenEntry& entry = table[i];
        const bool going_on = extraction.extract(shared, {entry.name,
                                                          entry.data_at,
                                                          entry.sectors,
                                                          {input_name, "", entry.number},
                                                          "Extracting " + entry.name + "\n",
                                                          backups.taken("", entry.name),
                                                          namesakes.replaced(i, "", entry.name)});
        // A false result ends the handing over of entries, but the run still passes through finish
        // and report_kept below.
        if (!going_on) break;
    }
    extraction.finish();
    extraction.report_kept(folder.path(), "the image");
}

int run_vimlorn(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    const std::string& input_path = request.input_path;
    const std::unique_ptr<frame::Input> input = frame::open_run_input(input_path, image_input, diagnostics);
    if (!input) return diagnostics.status();
    // The table first: an image whose table cannot be read leaves no ISO folder behind.
    const std::optional<HiddenTable> table = read_image_table(*input, input_path, diagnostics);
    if (!table) return diagnostics.status();
    // Listing returns before the folder is opened, so it creates no ISO.
    if (request.has(extract::list_option)) {
        list_hidden_table(*table, *input, out, diagnostics);
        return diagnostics.status();
    }
    frame::Result<std::unique_ptr<frame::OutputFolder>> folder = frame::open_output_folder("ISO", *input);
    if (!folder) return diagnostics.fail(frame::named(folder.failure(), frame::quoted("ISO"), "create directory"));
    extract_hidden_table(*table, *input, input_path, **folder, out, diagnostics, frame::extraction_workers());
    return diagnostics.status();
}

}  // namespace hidden

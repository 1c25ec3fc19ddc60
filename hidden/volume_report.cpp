// The notes and warnings on a grown image's ISO 9660 volume size and UDF anchors.
#include "volume_report.hpp"

#include "change_report.hpp"
#include "console.hpp"
#include "file_name.hpp"

namespace hidden {

// Turns the outcome of planning a grown image into messages about the output: notes for what was
// raised or copied, warnings for what was not. Each of the four parts is tested on its own, so one
// run may give several messages, or none when nothing applies. It only reads the two records it is
// given.
void report_volume(const VolumeSizeChange& volume, const UdfAnchorCopy& udf_anchor, const std::string& output,
                   frame::Diagnostics& diagnostics) {
    if (volume.raised > 0) {
        std::string descriptors = rebuild::counted(volume.raised, "volume descriptor");
        // The session's descriptors are part of the total, not added to it: with 3 raised, 1 of
        // them in a session from sector 1000, the text reads "3 volume descriptors, 1 of them in
        // the session from sector 1000, which count from there".
        if (volume.raised_in_session > 0) {
            descriptors += ", " + std::to_string(volume.raised_in_session) + " of them in the session from sector " +
                           std::to_string(volume.session_start) + ", which count from there";
        }
        diagnostics.note(frame::quoted(output), "ISO 9660 volume size raised from " + std::to_string(volume.from) +
                                                    " to " + rebuild::counted(volume.to, "sector") + " (" +
                                                    descriptors + "); nothing else of its file system is changed");
    }
    // Not an alternative to the note above: some descriptors may be raised while others are left.
    if (volume.left > 0) {
        diagnostics.warn(frame::quoted(output), "ISO 9660 volume size not raised in " +
                                                    rebuild::counted(volume.left, "volume descriptor") + ": " +
                                                    volume.why_left);
    }
    if (udf_anchor.sector) {
        diagnostics.note(frame::quoted(output), "UDF anchor of sector 256 copied to sector " +
                                                    std::to_string(udf_anchor.at) +
                                                    ", its last: UDF readers find its UDF file system as it was, "
                                                    "without the hidden files");
    }
    if (udf_anchor.why_not) {
        // The std::string is needed because a literal and a C string pointer cannot be joined with
        // +.
        diagnostics.warn(frame::quoted(output), std::string("UDF anchor of sector 256 not copied to the end: ") +
                                                    udf_anchor.why_not +
                                                    "; UDF readers may not find its UDF "
                                                    "file system");
    }
}

}  // namespace hidden

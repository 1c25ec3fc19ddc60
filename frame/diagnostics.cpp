// Diagnostics on standard error, or kept for the caller.
#include "diagnostics.hpp"

#include <cstdint>

#include "console.hpp"
#include "file_name.hpp"

namespace frame {

void Diagnostics::report(std::string_view message, int& kind) {
    // Progress lines already printed come first when both streams go to one place; a failed
    // write to the run's output is reported once, at the end of the run.
    (void)flush_run_output();
    if (reported() == 0) reported_.first = message;
    ++kind;
    const std::string line = std::string(tool_) + ": " + std::string(message) + "\n";
    if (kept_) {
        *kept_ += line;
    } else {
        print(out_, line);
    }
}

void Diagnostics::note(std::string_view what, std::string_view why) {
    report(std::string(what) + ": " + std::string(why), reported_.notes);
}

void Diagnostics::note(std::string_view message) { report(message, reported_.notes); }

void Diagnostics::warn(std::string_view what, std::string_view why) {
    report(std::string(what) + ": " + std::string(why), reported_.warnings);
    if (status_ < exit_incomplete) status_ = exit_incomplete;
}

int Diagnostics::fail(std::string_view what, std::string_view why) {
    report(std::string(what) + ": " + std::string(why), reported_.errors);
    status_ = exit_failed;
    return status_;
}

void Diagnostics::warn(const Failure& failed, std::string_view more) {
    warn(failed.what, failure_text(failed) + std::string(more));
}

int Diagnostics::fail(const Failure& failed, std::string_view more) {
    return fail(failed.what, failure_text(failed) + std::string(more));
}

namespace {

// Whether `point` is a control character: C0, DEL or C1.
bool is_control(std::uint32_t point) { return point < 0x20 || (point >= 0x7f && point < 0xa0); }

}  // namespace

std::string escaped_bytes(std::string_view bytes, std::string_view as_hex, std::string_view after_backslash) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        const Utf8Character character = utf8_character(bytes.substr(at));
        if (after_backslash.find(c) != std::string_view::npos) {
            text += '\\';
            text += c;
            ++at;
        } else if (character.length > 0 && !is_control(character.point) && as_hex.find(c) == std::string_view::npos) {
            text += bytes.substr(at, character.length);
            at += character.length;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 15];
            ++at;
        }
    }
    return text;
}

std::string quoted(std::string_view bytes) {
    // Where "\" separates folders, no name holds one: a path shows as the user wrote it.
    const bool backslash_escaped = !is_path_separator('\\');
    return '"' + escaped_bytes(bytes, "", backslash_escaped ? "\"\\" : "\"") + '"';
}

}  // namespace frame

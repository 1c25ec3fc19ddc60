// Diagnostics on standard error.
#include "diagnostics.hpp"

#include "console.hpp"

namespace frame {

void Diagnostics::report(std::string_view what, std::string_view why) {
    // Progress lines already printed come first when both streams go to one place.
    flush_standard_output();
    ++reported_;
    std::fprintf(out_, "%s: %.*s: %.*s\n", tool_, static_cast<int>(what.size()), what.data(),
                 static_cast<int>(why.size()), why.data());
}

void Diagnostics::note(std::string_view what, std::string_view why) { report(what, why); }

void Diagnostics::warn(std::string_view what, std::string_view why) {
    report(what, why);
    if (status_ < exit_incomplete) status_ = exit_incomplete;
}

int Diagnostics::fail(std::string_view what, std::string_view why) {
    report(what, why);
    status_ = exit_failed;
    return status_;
}

std::string quoted(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || byte == '"') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    text += '"';
    return text;
}

}  // namespace frame

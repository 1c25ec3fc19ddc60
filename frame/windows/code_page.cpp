// Code pages through MultiByteToWideChar, then the frame's UTF-8.
#include "code_page.hpp"

#include <algorithm>

#include "system.hpp"

namespace frame {
namespace {

// How many bytes are converted by one call: bounded, so that a length always fits the
// call's int.
constexpr std::size_t piece_size = 64 * 1024;

class WindowsCodePageReader final : public CodePageReader {
public:
    explicit WindowsCodePageReader(UINT number) : number_(number) {}

    std::optional<std::size_t> read(std::string_view bytes, std::string& utf8) override {
        for (std::size_t done = 0; done < bytes.size();) {
            // Whole characters, so that no pair is split between two calls.
            std::size_t end = done;
            while (end < bytes.size() && end - done < piece_size) end += character_length(bytes[end]);
            end = std::min(end, bytes.size());
            if (append(bytes.substr(done, end - done), utf8)) {
                done = end;
                continue;
            }
            // Character by character, up to the one the system cannot read.
            while (done < end) {
                const std::size_t length = std::min(character_length(bytes[done]), end - done);
                if (!append(bytes.substr(done, length), utf8)) return done;
                done += length;
            }
        }
        return std::nullopt;
    }

private:
    std::size_t character_length(char byte) const {
        return ::IsDBCSLeadByteEx(number_, static_cast<BYTE>(byte)) ? 2 : 1;
    }

    // Appends the text of whole characters `bytes`; false, having appended nothing, when the
    // system finds a byte it cannot read.
    bool append(std::string_view bytes, std::string& utf8) const {
        const int size = static_cast<int>(bytes.size());
        const int length = ::MultiByteToWideChar(number_, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
        if (length == 0) return false;
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(number_, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
        utf8 += windows::utf8(wide);
        return true;
    }

    UINT number_;
};

}  // namespace

Result<std::unique_ptr<CodePageReader>> open_code_page(const CodePage& page) {
    if (!::IsValidCodePage(page.number)) return failure(windows::error_from_code(ERROR_INVALID_PARAMETER));
    return std::unique_ptr<CodePageReader>(std::make_unique<WindowsCodePageReader>(page.number));
}

}  // namespace frame

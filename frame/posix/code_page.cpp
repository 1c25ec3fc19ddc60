// Code pages through the C library's iconv, which names most "CP<number>".
#include "code_page.hpp"

#include <cerrno>
#include <iconv.h>

namespace frame {
namespace {

// Where iconv refuses a byte that Windows reads as the C1 control of the same number
// (U+0081 for 81): in its single-byte code pages, 1250 (Central European) to 1258
// (Vietnamese), each byte of 80 to 9F they leave undefined; in code page 932, 80, the one
// byte of that range that is not the first of a pair there.
bool read_as_c1_control(unsigned number, unsigned char byte) {
    if (number >= 1250 && number <= 1258) return byte >= 0x80 && byte <= 0x9F;
    return number == 932 && byte == 0x80;
}

// The most UTF-8 one byte of a code page gives: a character of the Basic Multilingual
// Plane takes 3 bytes, and a page's pair stands for one such character.
constexpr std::size_t utf8_per_byte = 3;

class IconvReader final : public CodePageReader {
public:
    IconvReader(iconv_t converter, unsigned number) : converter_(converter), number_(number) {}
    ~IconvReader() override { iconv_close(converter_); }
    IconvReader(const IconvReader&) = delete;
    IconvReader& operator=(const IconvReader&) = delete;

    std::optional<std::size_t> read(std::string_view bytes, std::string& utf8) override {
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // from the initial state
        char* in = const_cast<char*>(bytes.data());             // iconv's own type; it only reads there
        std::size_t in_left = bytes.size();
        while (in_left > 0) {
            const std::size_t had = utf8.size();
            std::size_t out_left = in_left * utf8_per_byte + utf8_per_byte;
            utf8.resize(had + out_left);
            char* out = &utf8[had];
            const std::size_t converted = iconv(converter_, &in, &in_left, &out, &out_left);
            const int error = errno;
            utf8.resize(utf8.size() - out_left);
            if (converted != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            const std::size_t at = bytes.size() - in_left;
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (error != EILSEQ || !read_as_c1_control(number_, byte)) return at;
            utf8 += static_cast<char>(0xC2);  // U+0080 to U+009F in UTF-8
            utf8 += static_cast<char>(byte);
            ++in;
            --in_left;
        }
        return std::nullopt;
    }

private:
    iconv_t converter_;
    unsigned number_;
};

// The C library's name of a Windows code page: EUC-JP and the ISO 8859 pages by their own
// names (the C library's CP20932 and CP2859x do not exist), the rest "CP<number>".
std::string iconv_name(unsigned number) {
    if (number == euc_jp.number) return "EUC-JP";
    if (number > 28590 && number < 28600) return "ISO-8859-" + std::to_string(number - 28590);
    return "CP" + std::to_string(number);
}

}  // namespace

Result<std::unique_ptr<CodePageReader>> open_code_page(const CodePage& page) {
    const std::string name = iconv_name(page.number);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return failure(errno);
    return std::unique_ptr<CodePageReader>(std::make_unique<IconvReader>(converter, page.number));
}

}  // namespace frame

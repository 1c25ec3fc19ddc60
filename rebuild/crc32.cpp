// CRC-32: bytes eight at a time through eight tables, and the polynomial arithmetic that
// shifts a CRC over a run of zeros.
//
// In the reflected form bit 31 of a word is the coefficient of x^0 and bit 0 that of
// x^31. A CRC register r fed n zero bytes becomes r * x^(8n) mod P; fed the bytes B from
// 0, it becomes some u(B); fed B from r, the sum of both. The final value is the register
// inverted, so the CRC of A then B is (crc(A) * x^(8|B|) mod P) xor crc(B), and A then n
// zeros is not(not(crc(A)) * x^(8n) mod P).
#include "crc32.hpp"

#include <array>

namespace rebuild {
namespace {

constexpr std::uint32_t polynomial = 0xEDB88320u;

// tables[0][b]: the register after feeding the byte b to 0; tables[k][b], the same byte
// followed by k zero bytes, so that eight bytes are eight look-ups.
struct Tables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    Tables() {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t r = b;
            for (int bit = 0; bit < 8; ++bit) r = r & 1 ? (r >> 1) ^ polynomial : r >> 1;
            t[0][b] = r;
        }
        for (std::size_t k = 1; k < t.size(); ++k) {
            for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
        }
    }
};

const Tables& tables() {
    static const Tables made;
    return made;
}

// a * b mod P, both in the reflected form.
std::uint32_t multiply(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = b & 1 ? (b >> 1) ^ polynomial : b >> 1;  // b * x
    }
    return product;
}

// x^(8 * count) mod P: the product of x^(2^k) for the bits k of 8 * count.
std::uint32_t x_to_8n(std::uint64_t count) {
    // powers[k] = x^(2^(k + 3)) mod P: x^8 is bit 31 - 8, each next one the square of the last.
    static const std::array<std::uint32_t, 64> powers = [] {
        std::array<std::uint32_t, 64> made{};
        made[0] = 1u << (31 - 8);
        for (std::size_t k = 1; k < made.size(); ++k) made[k] = multiply(made[k - 1], made[k - 1]);
        return made;
    }();
    std::uint32_t result = 1u << 31;  // x^0
    for (std::size_t k = 0; count != 0; ++k, count >>= 1) {
        if (count & 1) result = multiply(result, powers[k]);
    }
    return result;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count) {
    const auto& t = tables().t;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t r = ~crc;
    for (; count >= 8; count -= 8, p += 8) {
        const std::uint32_t low = r ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                       std::uint32_t{p[3]} << 24);
        r = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; count > 0; --count, ++p) r = (r >> 8) ^ t[0][(r ^ *p) & 0xFF];
    return ~r;
}

std::uint32_t crc32_combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b) {
    return multiply(crc_a, x_to_8n(length_b)) ^ crc_b;
}

std::uint32_t crc32_zeros(std::uint32_t crc, std::uint64_t count) { return ~multiply(~crc, x_to_8n(count)); }

}  // namespace rebuild

// The UDF anchor at sector 256: read only where its tag holds, and copied for another
// sector with a checksum and CRC that hold there.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "little_endian.hpp"
#include "udf_anchor.hpp"

namespace {

constexpr std::uint64_t sector = fixtures::sector;
constexpr std::uint64_t anchor_at = 256 * sector;

TEST(UdfCrc, GivesTheCheckValuesOfItsPolynomial) {
    // ECMA-167's own example, then CRC-ITU-T from 0's check value of "123456789".
    EXPECT_EQ(hidden::udf_crc("\x70\x6A\x77"), 0x3299);
    EXPECT_EQ(hidden::udf_crc("123456789"), 0x31C3);
}

// An image of 300 sectors with an anchor in sector 256 whose tag's checksum and CRC are
// made by udf_anchor_at; `change` then alters its bytes.
std::string image_with_anchor(void (*change)(std::string&) = nullptr) {
    std::string anchor(sector, '\0');
    anchor[0] = 2;                                                                         // an anchor
    anchor[2] = 3;                                                                         // descriptor version 3
    anchor[6] = 7;                                                                         // serial number
    anchor[10] = static_cast<char>(496 & 0xFF), anchor[11] = static_cast<char>(496 >> 8);  // the CRC's length
    anchor.replace(16, 8, frame::u32le_bytes(32768) + frame::u32le_bytes(32));             // main sequence
    anchor.replace(24, 8, frame::u32le_bytes(32768) + frame::u32le_bytes(48));             // reserve sequence
    std::string image(300 * sector, '\0');
    image.replace(anchor_at, sector, hidden::udf_anchor_at({anchor, 496}, 256));
    if (change) change(image);
    return image;
}

std::optional<hidden::UdfAnchor> read_anchor(const std::string& image, const rebuild::OccupiedRanges& read = {}) {
    frame::MemoryInput input(image);
    frame::ByteReader reader(input);
    frame::Result<std::optional<hidden::UdfAnchor>> anchor = hidden::read_udf_anchor(reader, read);
    EXPECT_TRUE(anchor);  // bytes in memory: no read fails
    return anchor ? anchor.take() : std::nullopt;
}

TEST(UdfAnchor, IsReadOnlyWhereItsTagHolds) {
    const std::string image = image_with_anchor();
    const std::optional<hidden::UdfAnchor> anchor = read_anchor(image);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->sector, image.substr(anchor_at, sector));
    EXPECT_EQ(anchor->crc_length, 496);

    const struct {
        const char* name;
        void (*change)(std::string&);
    } refused[] = {
        // Tags that hold, of another descriptor, or of an anchor for another sector.
        {"another descriptor",
         [](std::string& i) {
             i[anchor_at] = 1;
             i.replace(anchor_at, sector, hidden::udf_anchor_at({i.substr(anchor_at, sector), 496}, 256));
         }},
        {"another location",
         [](std::string& i) {
             i.replace(anchor_at, sector, hidden::udf_anchor_at({i.substr(anchor_at, sector), 496}, 257));
         }},
        {"checksum", [](std::string& i) { i[anchor_at + 4] ^= 1; }},
        {"a byte the CRC covers", [](std::string& i) { i[anchor_at + 20] ^= 1; }},
        {"CRC longer than the sector", [](std::string& i) { i[anchor_at + 11] = 8; }},
        {"image ends in it", [](std::string& i) { i.resize(anchor_at + sector - 1); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read_anchor(image_with_anchor(c.change)));
    }
    rebuild::OccupiedRanges hidden_data;
    hidden_data.add({anchor_at - sector, anchor_at + 1});
    hidden_data.seal();
    EXPECT_FALSE(read_anchor(image, hidden_data));
}

TEST(UdfAnchor, CopyHoldsInItsNewSector) {
    const std::string image = image_with_anchor();
    const hidden::UdfAnchor anchor = *read_anchor(image);
    const std::string copy = hidden::udf_anchor_at(anchor, 0x01020304);
    // Only the location and the checksum over it change: the CRC covers the bytes after the
    // tag, which are the anchor's own.
    std::string expected = anchor.sector;
    expected.replace(12, 4, "\x04\x03\x02\x01");
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += i == 4 ? 0 : static_cast<unsigned char>(expected[i]);
    expected[4] = static_cast<char>(sum & 0xFF);
    EXPECT_EQ(copy, expected);
}

}  // namespace

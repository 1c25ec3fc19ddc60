// xorriso's sessions: the last one found where the chain from sector 32 leads, only when
// the set at sector 16 is its copy, and never in a hidden file's data.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "iso_volume.hpp"

namespace {

constexpr std::uint64_t sector = fixtures::sector;

struct Session {
    std::uint64_t start;
    std::uint32_t sectors;
};

struct Chain {
    const char* name;
    std::uint32_t whole;  // the size the set at sector 16 gives
    std::vector<Session> sessions;
    std::uint64_t hidden_at = 0;  // a hidden file's data from this sector on, when not 0
    std::uint64_t last = 0;       // the last session found, or 0 for none
};

void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class IsoSessionTest : public testing::TestWithParam<Chain> {};

TEST_P(IsoSessionTest, FindsTheSessionTheSetAtSector16Copies) {
    const Chain& c = GetParam();
    std::vector<fixtures::Patch> patches = fixtures::iso_descriptors(c.whole, 0);
    for (const Session& session : c.sessions) {
        for (fixtures::Patch patch : fixtures::iso_descriptors(session.sectors, 1)) {
            patch.at += session.start * sector;
            patches.push_back(std::move(patch));
        }
    }
    patches.push_back({300 * sector - 1, std::string(1, '\0')});  // the image's end
    const std::string image = fixtures::flatten(patches);
    frame::MemoryInput input(image);
    frame::ByteReader reader(input);
    rebuild::OccupiedRanges read;
    if (c.hidden_at) read.add({c.hidden_at * sector, (c.hidden_at + 1) * sector});
    read.seal();

    const frame::Result<hidden::IsoVolume> volume = hidden::read_iso_volume(reader);
    ASSERT_TRUE(volume);  // bytes in memory: no read fails
    frame::Result<std::optional<hidden::IsoSession>> read_last = hidden::read_last_session(reader, *volume, read);
    ASSERT_TRUE(read_last);
    const std::optional<hidden::IsoSession> last = read_last.take();

    ASSERT_EQ(last.has_value(), c.last != 0);
    if (!last) return;
    EXPECT_EQ(last->start, c.last);
    ASSERT_EQ(last->volume.sizes.size(), 2u);  // its primary and supplementary descriptors
    EXPECT_EQ(last->volume.sizes[0].at, (c.last + 16) * sector + 80);
    EXPECT_EQ(last->volume.sizes[1].at, (c.last + 17) * sector + 80);
}

INSTANTIATE_TEST_SUITE_P(Chains, IsoSessionTest,
                         testing::Values(Chain{"OneSession", 57, {{32, 25}}, 0, 32},
                                         // The second starts at the first multiple of 32 past 32 + 100.
                                         Chain{"ThreeSessions", 216, {{32, 100}, {160, 24}, {192, 24}}, 0, 192},
                                         Chain{"NoSetAt48", 57, {}, 0, 0},
                                         // The set at 16 reaches past the chain's end: not the last session's copy.
                                         Chain{"ChainEndsShort", 60, {{32, 25}}, 0, 0},
                                         Chain{"SessionPastTheVolume", 50, {{32, 25}}, 0, 0},
                                         // The next session's start is not where the chain leads.
                                         Chain{"SessionOffTheChain", 88, {{32, 25}, {96, 24}}, 0, 0},
                                         Chain{"SetInHiddenData", 57, {{32, 25}}, 48, 0}),
                         [](const testing::TestParamInfo<Chain>& param) { return std::string(param.param.name); });

}  // namespace

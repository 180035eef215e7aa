/*
 * Checks the integer arithmetic under grid resampling against numbers worked by hand. A level
 * becomes a cell and a 7-bit fraction, three fractions choose a tetrahedron with four weights, and
 * node bytes are packed into words. The units must agree between these steps: 128 per source cell,
 * 256 per node on the axis curve.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tables/node_layout.h"
#include "tables/resample.h"

namespace zav {
namespace {

// The weights are 128 less the largest fraction, the gaps between the sorted fractions, then the
// smallest, so they add up to 128. For 10, 20, 30 that is 98, 10, 10, 10, with the offsets
// stepping along c, b, a.
TEST(Tetrahedron, OrdersTheFractionsWithTiesToTheEarlierAxis) {
  constexpr uint32_t a = 1, b = 10, c = 100;  // strides
  const struct {
    uint32_t fa, fb, fc;
    Tetrahedron expected;
  } cases[] = {
      {40, 100, 100, {{28, 0, 60, 40}, {b, b + c, b + c + a}}},
      {100, 40, 100, {{28, 0, 60, 40}, {a, a + c, a + c + b}}},
      {10, 20, 30, {{98, 10, 10, 10}, {c, c + b, c + b + a}}},
      {30, 30, 30, {{98, 0, 0, 30}, {a, a + b, a + b + c}}},
      {128, 0, 64, {{0, 64, 64, 0}, {a, a + c, a + c + b}}},
      {0, 0, 0, {{128, 0, 0, 0}, {a, a + b, a + b + c}}},
  };
  for (const auto& t : cases) {
    const Tetrahedron got = SelectTetrahedron(t.fa, t.fb, t.fc, a, b, c);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(got.w[i], t.expected.w[i]) << t.fa << " " << t.fb << " " << t.fc;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(got.o[i], t.expected.o[i]) << t.fa << " " << t.fb << " " << t.fc;
  }
}

TEST(NodePacking, PairsPlanesInSixteenBitLanes) {
  const uint32_t values[5] = {1, 2, 3, 4, 5};
  // Preset to ones, so the second word shows that its three unused bytes are cleared.
  uint32_t words[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(PackGridNodeBytes(words, values, 5), 2u);
  EXPECT_EQ(words[0], 0x04020301u) << "bytes 1, 3, 2, 4 from the lowest";
  EXPECT_EQ(words[1], 5u);
  EXPECT_EQ(words[0] & kLaneMask, 0x00020001u) << "planes 0 and 1";
  EXPECT_EQ(PlaneByte(words, 2), 3u);
}

TEST(SourceIndex, GivesEachLevelItsCellAndSevenBitFraction) {
  const uint32_t levels[3] = {0, 128, 255};
  uint32_t index[kSourceIndexEntries] = {};
  ASSERT_TRUE(BuildGridIndexTable(index, 3, levels));
  EXPECT_EQ(index[0], 0u);
  EXPECT_EQ(index[64], 64u);
  EXPECT_EQ(index[127], 127u);
  EXPECT_EQ(index[128], 128u);
  // Cell 1 spans 127 levels and 63 rounds to the nearest step: 9279 / 127 gives 73, so the entry
  // is 201.
  EXPECT_EQ(index[200], 128u + (72 * 128 + 63) / 127);
  EXPECT_EQ(index[255], 256u);
  // Equal neighbours: the empty first cell is passed over.
  const uint32_t repeated[3] = {0, 0, 255};
  ASSERT_TRUE(BuildGridIndexTable(index, 3, repeated));
  EXPECT_EQ(index[0], 128u);
  EXPECT_EQ(index[255], 256u);
  EXPECT_FALSE(BuildGridIndexTable(index, 3, nullptr));
}

TEST(AxisCurve, EndsOnTheLastNode) {
  // A curve over two nodes is a straight line from 0 to 256.
  const uint32_t two[2] = {0, 255};
  uint32_t axis[256];
  BuildAxisCurve(axis, two);
  EXPECT_EQ(axis[0], 0u);
  // Between nodes the offset below the next node truncates toward zero.
  EXPECT_EQ(axis[128], 256u - (127 * 256) / 255);
  // One level short of the node, 256 / 255 truncates to 1.
  EXPECT_EQ(axis[254], 255u);
  EXPECT_EQ(axis[255], 256u);
}

TEST(IntegerSquareRoot, TakesTheFloor) {
  const struct {
    uint32_t n, root;
  } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {15, 3}, {16, 4}, {4 * 1785 * 1785, 3570}, {0xFFFFFFFF, 65535}};
  for (const auto& c : cases) EXPECT_EQ(IntegerSquareRoot(c.n), c.root) << c.n;
}

}  // namespace
}  // namespace zav

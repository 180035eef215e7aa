// The pieces every walk shares: lane arithmetic, the generator and its jitter bases, the
// uniform-block test and the smoothing run.
#include <gtest/gtest.h>

#include <random>

#include "separation/three/three_channels.h"
#include "separation/walk.h"

namespace zav {
namespace {

TEST(NodeLanes, AverageTwoPlanesAWordWithoutCarry) {
  // Bytes 0x11, 0x22, 0x33, 0x44 hold planes 0, 2, 1, 3.
  const Node<1> node{{0x44332211}};
  EXPECT_EQ(PlaneOf(node, 0), 0x11u);
  EXPECT_EQ(PlaneOf(node, 1), 0x33u);
  EXPECT_EQ(PlaneOf(node, 2), 0x22u);
  EXPECT_EQ(PlaneOf(node, 3), 0x44u);

  const Node<1> ten{{0x0A0A0A0A}};
  const Node<1> thirteen{{0x0D0D0D0D}};
  EXPECT_EQ(MeanOfTwo(ten, thirteen, 0).w[0], 0x0B0B0B0Bu);
  EXPECT_EQ(MeanOfTwo(ten, thirteen, 1).w[0], 0x0C0C0C0Cu);
  const Node<1> full{{0xFFFFFFFF}};
  EXPECT_EQ(MeanOfTwo(full, full, 1).w[0], 0xFFFFFFFFu);
  EXPECT_EQ(MeanOfFour(full, full, full, full, 3).w[0], 0xFFFFFFFFu);

  // Four-sample mean: 10, 11, 11, 11 gives 10 with addend 0 and 11 with addends 1 to 3.
  const Node<1> eleven{{0x0B0B0B0B}};
  EXPECT_EQ(MeanOfFour(ten, eleven, eleven, eleven, 0).w[0], 0x0A0A0A0Au);
  for (uint32_t addend = 1; addend <= 3; ++addend)
    EXPECT_EQ(MeanOfFour(ten, eleven, eleven, eleven, addend).w[0], 0x0B0B0B0Bu);

  Node<2> two{{0, 0}};
  SetPlane(two, 5, 0xAB);
  EXPECT_EQ(two.w[1], 0x00AB0000u);
  SetPlane(two, 5, 0x01);
  EXPECT_EQ(PlaneOf(two, 5), 1u);
  EXPECT_EQ(two.w[0], 0u);
}

// Every plane byte of a mean is the rounded mean of that plane's bytes alone, for every node width
// and addend: no lane carries into its neighbour.
template <int W>
void ExpectMeansPlaneByPlane() {
  std::mt19937 random(W);
  for (int round = 0; round < 2000; ++round) {
    Node<W> n[4];
    for (Node<W>& node : n)
      for (uint32_t& word : node.w) {
        // Extremes as often as anything else: 0x00 and 0xFF bytes are where lanes would carry.
        word = static_cast<uint32_t>(random());
        if (round % 4 == 1) word |= 0xFF00FF00u;
        if (round % 4 == 2) word &= 0x00FF00FFu;
      }
    const uint32_t addend = static_cast<uint32_t>(round) % 4;
    const Node<W> two = MeanOfTwo(n[0], n[1], addend % 2);
    const Node<W> four = MeanOfFour(n[0], n[1], n[2], n[3], addend);
    for (int p = 0; p < 4 * W; ++p) {
      uint32_t v[4];
      for (int k = 0; k < 4; ++k) v[k] = PlaneOf(n[k], p);
      ASSERT_EQ(PlaneOf(two, p), (v[0] + v[1] + addend % 2) >> 1) << "plane " << p;
      ASSERT_EQ(PlaneOf(four, p), (v[0] + v[1] + v[2] + v[3] + addend) >> 2) << "plane " << p;
    }
  }
}

TEST(NodeLanes, MeansArePlaneByPlaneAtEveryWidth) {
  ExpectMeansPlaneByPlane<1>();
  ExpectMeansPlaneByPlane<2>();
  ExpectMeansPlaneByPlane<3>();
}

TEST(Dither, PairsUnitsInOppositeHalves) {
  Dither fresh(0x12345678);
  EXPECT_EQ(fresh.Base(0, kPairedBit), 0x12u);
  EXPECT_EQ(fresh.Base(2, kPairedBit), 0x92u);

  // A call whose first unit has the paired bit set pairs with the seed's base.
  Dither late(0x12345678);
  EXPECT_EQ(late.Base(2, kPairedBit), 0x92u);
  EXPECT_EQ(late.Base(1, kHalvePairedBit), 0x92u);

  Dither zero(0);
  zero.Advance();
  EXPECT_EQ(zero.state(), 62003u);
  Dither one(1);
  one.Advance();
  EXPECT_EQ(one.state(), 131072u);
  // The new base comes from the state at that unit.
  EXPECT_EQ(one.Base(4, kPairedBit), (131072u >> 24) & 0xFE);
}

using P3 = Pixel<3>;

// The uniform test of the Block and Halve walks, on one block.
bool IsUniform(const P3 (&q)[4]) {
  BlockBatch<3> batch;
  for (int k = 0; k < 4; ++k) batch.Set(k, 0, q[k]);
  const uint32_t state[BlockBatch<3>::kBlocks] = {};
  batch.Classify(ThreeChannels<1>::kSmoothLimits, state);
  return batch.Uniform(0);
}

TEST(UniformBlock, ComparesThreePairsAndTheType) {
  struct Case {
    const char* why;
    P3 q[4];
    bool uniform;
  };
  const Case cases[] = {
      {"equal", {{{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}}, true},
      {"BL and BR 30 apart are not compared",
       {{{100, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}, {{80, 0, 0}, 0, 0}, {{110, 0, 0}, 0, 0}},
       true},
      {"TR and BL 26 apart",
       {{{100, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}, {{74, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}},
       false},
      {"TL and BR 25 apart",
       {{{0, 0, 125}, 0, 0}, {{0, 0, 125}, 0, 0}, {{0, 0, 125}, 0, 0}, {{0, 0, 100}, 0, 0}},
       true},
      {"TL 100, TR 125, BL 150, BR 100",
       {{{100, 0, 0}, 0, 0}, {{125, 0, 0}, 0, 0}, {{150, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}},
       true},
      {"TL of type 1 against type 0 (attribute 3)",
       {{{9, 9, 9}, 1, 1}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 3, 0}},
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUniform(c.q), c.uniform) << c.why;
}

TEST(UniformBlock, DirectPixelsAreNeverUniform) {
  P3 q[4] = {{{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 0, 0}, {{9, 9, 9}, 4, 0}};
  EXPECT_TRUE(IsUniform(q));
  const KernelArgs args{};
  EXPECT_FALSE(BlockCorners<ThreeChannels<1>>(args, true).AllowUniform(q));
  EXPECT_TRUE(BlockCorners<ThreeChannels<1>>(args, false).AllowUniform(q)) << "Block ignores bit 2";
}

TEST(Smoothing, RunsWhileNearAndOfOneType) {
  struct Case {
    const char* why;
    P3 next;
    bool smooths;
  };
  const P3 start{{100, 100, 100}, 0, 0};
  const Case cases[] = {
      {"channel 2 by 20", {{100, 100, 120}, 0, 0}, true},
      {"channel 2 by 21", {{100, 100, 121}, 0, 0}, false},
      {"channel 0 by 8 down", {{92, 100, 100}, 0, 0}, true},
      {"channel 1 by 9", {{100, 109, 100}, 0, 0}, false},
      {"another type", {{100, 100, 100}, 1, 1}, false},
  };
  for (const Case& c : cases) {
    Smoother<ThreeChannels<1>> smoother;
    Node<1> first{{0x10101010}};
    smoother.Apply(first, start, 0);
    EXPECT_EQ(first.w[0], 0x10101010u) << "the first unit of a run is never smoothed";
    Node<1> second{{0x20202020}};
    smoother.Apply(second, c.next, 1);
    EXPECT_EQ(second.w[0], c.smooths ? 0x18181818u : 0x20202020u) << c.why;
  }
  Smoother<ThreeChannels<1>> ended;
  Node<1> a{{0x10101010}}, b{{0x20202020}};
  ended.Apply(a, start, 0);
  ended.End();
  ended.Apply(b, start, 0);
  EXPECT_EQ(b.w[0], 0x20202020u);
}

}  // namespace
}  // namespace zav

// The batch tests of the Block walk give, block for block, what the one-block tests give: the
// uniform test and means that Halve uses, four equal pixels, and the smoothing comparison of Row.
#include <gtest/gtest.h>

#include <random>

#include "separation/four/four_channels.h"
#include "separation/three/three_channels.h"
#include "separation/walk.h"

namespace zav {
namespace {

// Pixels near one another, so that every test comes out both ways: channels within 40 of a
// shared level, often equal, and attribute bytes of both types.
template <int C>
Pixel<C> NearbyPixel(std::mt19937& random, const Pixel<C>& around) {
  Pixel<C> p = around;
  for (int c = 0; c < C; ++c) {
    const int step = static_cast<int>(random() % 5) == 0 ? 0 : static_cast<int>(random() % 41) - 20;
    p.c[c] = static_cast<uint32_t>(std::clamp(static_cast<int>(around.c[c]) + step, 0, 255));
  }
  constexpr uint32_t kAttributes[] = {0, 1, 4, 5};
  if (random() % 6 == 0) p.attribute = kAttributes[random() % 4];
  p.type = PixelType(p.attribute);
  return p;
}

template <class Look>
void ExpectBatchMatchesSingleBlocks(uint32_t seed) {
  constexpr int C = Look::kChannels;
  using Batch = BlockBatch<C>;
  std::mt19937 random(seed);
  Batch batch;
  Pixel<C> level{};
  for (int c = 0; c < C; ++c) level.c[c] = 128;
  Pixel<C> previousTopLeft{};
  for (int round = 0; round < 200; ++round) {
    // Short last batches leave stale blocks behind, which must not change the blocks in front.
    const int blocks = round % 3 == 2 ? 1 + static_cast<int>(random() % Batch::kBlocks)
                                      : Batch::kBlocks;
    Pixel<C> q[Batch::kBlocks][4];
    uint32_t addend[Batch::kBlocks];
    for (int j = 0; j < blocks; ++j) {
      level = NearbyPixel(random, level);
      for (int k = 0; k < 4; ++k) {
        q[j][k] = random() % 4 == 0 ? level : NearbyPixel(random, level);
        batch.Set(k, j, q[j][k]);
      }
      addend[j] = random() % 4;
      batch.SetMeanAddend(j, addend[j]);
    }
    batch.Classify(Look::kSmoothLimits);
    for (int j = 0; j < blocks; ++j) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", block " << j);
      EXPECT_EQ(batch.Uniform(j), IsUniform(q[j]));
      const Pixel<C> expected = BlockMeans(q[j], addend[j]);
      const Pixel<C> means = batch.Means(j);
      for (int c = 0; c < C; ++c) EXPECT_EQ(means.c[c], expected.c[c]);
      EXPECT_EQ(means.attribute, expected.attribute);
      EXPECT_EQ(means.type, expected.type);
      EXPECT_EQ(batch.Solid(j),
                SamePixel(q[j][0], q[j][1]) && SamePixel(q[j][0], q[j][2]) &&
                    SamePixel(q[j][0], q[j][3]));
      // Row's smoothing run, after a unit of the block before's top-left pixel.
      const Pixel<C>& before = j == 0 ? previousTopLeft : q[j - 1][0];
      if (round == 0 && j == 0) continue;
      Smoother<Look> smoother;
      Node<Look::kWords> first{}, second{};
      for (uint32_t& w : second.w) w = 0x02020202;
      smoother.Apply(first, before, 0);
      smoother.Apply(second, q[j][0], 0);
      EXPECT_EQ(batch.Near(j), second.w[0] == 0x01010101u);
    }
    previousTopLeft = q[blocks - 1][0];
    batch.Carry(blocks);
  }
}

TEST(BlockBatch, ThreeChannelBlocksMatchTheSingleBlockTests) {
  for (uint32_t seed = 1; seed <= 4; ++seed) ExpectBatchMatchesSingleBlocks<ThreeChannels<1>>(seed);
}

TEST(BlockBatch, FourChannelBlocksMatchTheSingleBlockTests) {
  for (uint32_t seed = 1; seed <= 4; ++seed) ExpectBatchMatchesSingleBlocks<FourChannels<2>>(seed);
}

}  // namespace
}  // namespace zav

// The three-channel look-up reads the node that each coordinate names on its own: grid index
// g0 << 12 | g1 << 6 | g2 with g = ((axis + offset) >> 8) & 63, whatever the axis holds.
#include <gtest/gtest.h>

#include <vector>

#include "separation/three/three_channels.h"

namespace zav::testing {
namespace {

// One-word nodes whose word is their own index, so a look-up returns the index it read.
struct IndexGrid {
  explicit IndexGrid(const uint32_t (&axis)[256]) : words(64 * 64 * 64) {
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = i;
    for (SeparationTableSet& set : sets) {
      set.grid = words.data();
      for (int v = 0; v < 256; ++v) set.axis[v] = axis[v];
    }
  }
  KernelArgs Args() const {
    return KernelArgs{pair, nullptr, nullptr, 0, 3, 1, 1, nullptr, nullptr, 0, 0, 0};
  }

  std::vector<uint32_t> words;
  SeparationTableSet sets[2] = {};
  const SeparationTableSet* pair[2] = {&sets[0], &sets[1]};
};

uint32_t IndexOf(const uint32_t (&axis)[256], const Pixel<3>& p, uint32_t offset) {
  uint32_t index = 0;
  for (int c = 0; c < 3; ++c) index = index << 6 | (((axis[p.c[c]] + offset) >> 8) & 63);
  return index;
}

// Every node along each channel, fractions all over the range, and high bits that a damaged axis
// may carry; they must not reach the index.
void DamagedAxis(uint32_t (&axis)[256]) {
  for (uint32_t v = 0; v < 256; ++v)
    axis[v] = (v & 63) << 8 | (v * 77 & 0xFF) | ((v * 0x9E3779B1u) & 0xFFFFC000u);
}

TEST(ThreeChannelLookUp, EveryNodeTripleAtEveryOffset) {
  uint32_t axis[256];
  DamagedAxis(axis);
  const IndexGrid grid(axis);
  const ThreeChannels<1> look(grid.Args(), 4);
  // Step 3 along channel 1 still meets all 64 nodes (3 is prime to 64).
  for (uint32_t c0 = 0; c0 < 256; ++c0)
    for (uint32_t c1 = 0; c1 < 256; c1 += 3)
      for (uint32_t c2 = 0; c2 < 256; ++c2) {
        const Pixel<3> p{{c0, c1, c2}, 0, (c0 ^ c2) & 1};
        const uint32_t offset = (c0 * 7 + c1 * 5 + c2 * 3) & 0xFF;
        ASSERT_EQ(look.At(p, offset).w[0], IndexOf(axis, p, offset))
            << c0 << " " << c1 << " " << c2;
      }
}

TEST(ThreeChannelLookUp, PairAveragesTheNodesHalfARangeApart) {
  uint32_t axis[256];
  DamagedAxis(axis);
  const IndexGrid grid(axis);
  const ThreeChannels<1> look(grid.Args(), 4);
  for (uint32_t c = 0; c < 256; ++c)
    for (uint32_t offset = 0; offset < 128; ++offset) {
      const Pixel<3> p{{c, 255 - c, c * 3 & 0xFF}, 0, 0};
      const Node<1> first{{IndexOf(axis, p, offset)}};
      const Node<1> second{{IndexOf(axis, p, offset + 128)}};
      for (uint32_t addend = 0; addend < 2; ++addend)
        ASSERT_EQ(look.Pair(p, offset, addend).w[0], MeanOfTwo(first, second, addend).w[0]);
    }
}

TEST(ThreeChannelLookUp, ExactOnlyWithoutFractions) {
  uint32_t axis[256];
  for (uint32_t v = 0; v < 256; ++v) axis[v] = v % 3 == 0 ? (v & 63) << 8 | 0x10000u * v : v;
  const IndexGrid grid(axis);
  const ThreeChannels<1> look(grid.Args(), 4);
  for (uint32_t c = 0; c < 256; ++c) {
    const Pixel<3> p{{c, c, c}, 0, 0};
    Node<1> node{};
    ASSERT_EQ(look.Exact(p, node), c % 3 == 0) << c;
    if (c % 3 == 0) {
      EXPECT_EQ(node.w[0], IndexOf(axis, p, 0));
    }
    // One channel with a fraction is enough to need a look-up.
    EXPECT_FALSE(look.Exact(Pixel<3>{{c, 1, c}, 0, 0}, node)) << c;
  }
}

}  // namespace
}  // namespace zav::testing

// The four-channel look-up read at a damaged axis: every sample, of a uniform block or of a corner,
// takes bits 8 to 12 of its coordinate plus offset as the node, whatever the coordinate's other
// bits, and stays in the grid.
#include <gtest/gtest.h>

#include "separation/four/four_channels.h"
#include "separation/kernel.h"
#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

// Coordinates a stored axis should never hold: bits above 16, node 31 with a fraction, carries
// out of bit 12 and out of bit 15.
constexpr uint32_t kDamaged[4] = {0xFFFF1FC0, 0x00011F40, 0x8000FFFF, 0x00001E9F};

// The node of one sample, worked out on the full 32-bit sum.
constexpr uint32_t SampleNode(uint32_t coordinate, uint32_t offset) {
  return ((coordinate + offset) >> 8) & (kSide - 1);
}

TEST(FourChannelLookUp, DamagedAxisReadsTheMaskedNodeOfEverySample) {
  Sets sets(4);
  for (int c = 0; c < 4; ++c) sets.sets[0].axis[10 + c] = kDamaged[c];
  const KernelArgs args{sets.pair, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr, 0, 0, 0};
  const FourChannels<1> look(args, 4);
  for (uint32_t type = 0; type < 2; ++type) {
    const Pixel<4> p{{10, 11, 12, 13}, type, type};
    for (uint32_t offset = 0; offset < 256; offset += 5) {
      for (uint32_t addend = 0; addend < 4; ++addend) {
        const Node<1> node = look.Quad(p, offset, addend);
        for (int plane = 0; plane < 4; ++plane) {
          // The fixture's inks are linear in the node numbers, so the mean of the four samples'
          // bytes is the expectation.
          uint32_t sum = addend;
          for (uint32_t k = 0; k < 4; ++k) {
            uint32_t g[4];
            for (int c = 0; c < 4; ++c) g[c] = SampleNode(kDamaged[c], offset + 64 * k);
            sum += GridByte(int(type), g, plane);
          }
          EXPECT_EQ(PlaneOf(node, plane), sum / 4)
              << "type " << type << " offset " << offset << " plane " << plane;
        }
      }
    }
    // A pixel of a block that is not uniform: two samples, at half the base and 128 further.
    for (uint32_t base = 0; base < 256; base += 3) {
      for (uint32_t roundUp = 0; roundUp < 2; ++roundUp) {
        const Node<1> node = look.Corner(p, base, roundUp << 22);
        for (int plane = 0; plane < 4; ++plane) {
          uint32_t sum = roundUp;
          for (uint32_t k = 0; k < 2; ++k) {
            uint32_t g[4];
            for (int c = 0; c < 4; ++c) g[c] = SampleNode(kDamaged[c], (base >> 1) + 128 * k);
            sum += GridByte(int(type), g, plane);
          }
          EXPECT_EQ(PlaneOf(node, plane), sum / 2)
              << "type " << type << " base " << base << " plane " << plane;
        }
      }
    }
  }
}

// A uniform sample of every jitter base and rounding: Quad at a quarter of the base, with bits 21
// and 22 of the state as the addend, whatever the state's other bits.
TEST(FourChannelLookUp, BlendIsQuadAtAQuarterOfTheBase) {
  Sets sets(8);
  for (int c = 0; c < 4; ++c) sets.sets[0].axis[10 + c] = kDamaged[c];
  const KernelArgs args{sets.pair, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr, 0, 0, 0};
  const FourChannels<2> look(args, 8);
  for (uint32_t type = 0; type < 2; ++type) {
    for (const Pixel<4>& p :
         {Pixel<4>{{10, 11, 12, 13}, type, type}, Pixel<4>{{200, 3, 90, 128}, type, type}}) {
      for (uint32_t base = 0; base < 256; ++base) {
        for (uint32_t addend = 0; addend < 4; ++addend) {
          const uint32_t state = addend << 21 | (base * 0x9E3779B9u & ~(3u << 21));
          const Node<2> blend = look.Blend(p, base, state), quad = look.Quad(p, base >> 2, addend);
          ASSERT_TRUE(blend.w[0] == quad.w[0] && blend.w[1] == quad.w[1])
              << "type " << type << " base " << base << " addend " << addend;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zav::four_testing

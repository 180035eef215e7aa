// The four-channel smoothing limits: a dithered value is averaged with the one before when every
// channel differs by at most 8, channel 2 by at most 20. Each limit is held at both sides, on
// each channel alone, through a Row member (pairs) and a Block member (uniform blocks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

constexpr uint32_t kLimits[4] = {8, 8, 20, 8};

// The bytes a member writes for the pixel after `before`, across `lines` lines: pixel b lies at
// input column 1 (Row, scale 2) or is the block of columns 2 and 3 (Block, scale 1).
std::vector<uint8_t> Following(Role role, const HostPixel& before, const HostPixel& b) {
  const Sets sets(4);
  const bool row = role == Role::Row;
  const PixelRow line = row ? PixelRow{before, b} : PixelRow{before, before, b, b};
  const std::vector<PixelRow> rows(row ? 1 : 2, line);
  const Input input(rows, Layout::Interleaved8, false);
  Lines out(4, 4, false);
  Separate(MemberOf(Family::Plain, role, 4), sets, nullptr, out, input, 0x2468ACE1, row ? 2 : 1, 0,
           int32_t(line.size()));
  std::vector<uint8_t> bytes;
  for (int p = 0; p < 4; ++p)
    for (int l = 0; l < (row ? 1 : 2); ++l)
      for (int x = 2; x < 4; ++x) bytes.push_back(out.At(p, l, x));
  return bytes;
}

TEST(FourChannelSmoothing, EachChannelSmoothsUpToItsLimitAndNoFurther) {
  const HostPixel a{{80, 80, 80, 80}, 0};
  for (Role role : {Role::Row, Role::Block}) {
    for (int c = 0; c < 4; ++c) {
      for (uint32_t difference : {kLimits[c], kLimits[c] + 1}) {
        HostPixel b = a, far = a;
        b.c[c] += difference;
        far.c[c] = b.c[c] + 60;  // too far to smooth with b on any channel
        // After a, b is averaged with a's value when near; after far, never.
        const bool smooths = Following(role, a, b) != Following(role, far, b);
        EXPECT_EQ(smooths, difference <= kLimits[c])
            << (role == Role::Row ? "Row" : "Block") << ", channel " << c << ", difference "
            << difference;
      }
    }
  }
}

}  // namespace
}  // namespace zav::four_testing

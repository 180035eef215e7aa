/*
 * Runs FixBlackWhiteEdges on one line of three-channel pixels and reads the packed dots of four
 * planes. The fixture puts the edge option and input format in place before asking for a stage,
 * then Fix paints a black and white pair and runs the step. Planes start as 0xFF, so a changed dot
 * shows as cleared bits. A true result covers both a corrected band and one left alone, so the
 * tests check the dots as well.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/edge_step.h"

#include "colour/band_input.h"
#include "core/last_error.h"
#include "tests/colour/colour_fixture.h"

namespace zav {
namespace {

constexpr uint32_t kForce = CodeOf(EdgeOption::ForceEdgeDots);

class EdgeStep : public testing::ColourTest {
 protected:
  ColorStage* HalvingStage(uint32_t option, uint32_t bytes = 1, uint32_t scale = kHalfScaleCode) {
    options_[OptionWord::BlackWhiteEdges] = option;
    input_ = {3, bytes, 1, 0, 64};
    return Stage(3, 1, scale);
  }
  // Pixels 4 and 5 of a band from x0 = 4: black then white.
  bool Fix(const ColorStage* stage, const InkSetRecord* inks, uint32_t bits = 2) {
    for (auto& c : channels_) {
      c[4] = 0;
      c[5] = 255;
    }
    // The numbers are width, first pixel and line count. Pixels 6 and 7 keep their initial 0, so
    // the pair 4-5 is the only edge.
    return FixBlackWhiteEdges(stage, inks, bits, {rows_, out_, 4, 4, 1});
  }
  uint8_t channels_[3][16] = {};
  const void* rows_[3] = {channels_[0], channels_[1], channels_[2]};
  uint8_t dots_[4][4] = {{0xFF, 0xFF, 0xFF, 0xFF},
                         {0xFF, 0xFF, 0xFF, 0xFF},
                         {0xFF, 0xFF, 0xFF, 0xFF},
                         {0xFF, 0xFF, 0xFF, 0xFF}};
  uint8_t* out_[4] = {dots_[0], dots_[1], dots_[2], dots_[3]};
};

TEST_F(EdgeStep, ForcesAMiddleDotInTheBlackPlaneAtTheEdge) {
  ColorStage* stage = HalvingStage(kForce);
  ASSERT_NE(stage, nullptr);
  ASSERT_TRUE(Fix(stage, Inks(1)));
  // Dot 2 (pixels 4 and 5) is bits 3-2 of byte 0; ink set 1 has black at plane 3.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(dots_[p][0], 0xF3) << "plane " << p;
  // 0xFB is 11 11 10 11, so dot 2 has the middle value 2, while 0xF3 in the other planes gives it
  // 0. The neighbouring dots keep their 3.
  EXPECT_EQ(dots_[3][0], 0xFB);
  EXPECT_EQ(dots_[0][1], 0xFF);
}

// Every 8-bit three-channel layout: halved to 2-bit dots (the one whose dots can be forced), whole
// scales and 1-bit dots.
struct Layout {
  const char* why;
  uint32_t scale;
  uint32_t bits;
};
constexpr Layout kLayouts[] = {
    {"halved to 2-bit dots", kHalfScaleCode, 2},
    {"halved to 1-bit dots", kHalfScaleCode, 1},
    {"scale 1", 1, 2},
    {"scale 2", 2, 2},
    {"scale 4", 4, 2},
    {"scale 8, 1-bit dots", 8, 1},
};

TEST_F(EdgeStep, AnotherOptionFailsABandWithAnEdgeInEveryLayout) {
  for (const uint32_t option : {1u, 2u, 7u}) {
    for (const Layout& layout : kLayouts) {
      ColorStage* stage = HalvingStage(option, 1, layout.scale);
      ASSERT_NE(stage, nullptr) << layout.why;
      EXPECT_FALSE(Fix(stage, Inks(1), layout.bits)) << "option " << option << ", " << layout.why;
      // The dots are not refilled between rounds, so a write by an earlier round would show here
      // too.
      EXPECT_EQ(dots_[0][0], 0xFF) << layout.why;
    }
  }
}

TEST_F(EdgeStep, ForcesDotsOnlyWhereTwoPixelsMakeOneDot) {
  for (const Layout& layout : kLayouts) {
    if (layout.scale == kHalfScaleCode && layout.bits == 2) continue;
    ColorStage* stage = HalvingStage(kForce, 1, layout.scale);
    ASSERT_NE(stage, nullptr) << layout.why;
    EXPECT_TRUE(Fix(stage, Inks(1), layout.bits)) << layout.why;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(dots_[p][0], 0xFF) << layout.why << ", plane " << p;
  }
}

TEST_F(EdgeStep, SkipsBandsItCannotRead) {
  // Option 1 fails a band in which an edge is found, so success here and in the next case shows
  // that the edge was not acted on.
  EXPECT_TRUE(Fix(HalvingStage(1), Inks(2))) << "no black ink";
  EXPECT_TRUE(Fix(HalvingStage(1, 2), Inks(1))) << "16-bit input";
  EXPECT_TRUE(Fix(HalvingStage(CodeOf(EdgeOption::Off)), Inks(1))) << "option off";
  EXPECT_EQ(dots_[0][0], 0xFF);
}

TEST_F(EdgeStep, LooksOnlyAtPurePairsOfTheBand) {
  // Option 1 turns the result into a detector: false means that some pair in the band is an edge.
  ColorStage* stage = HalvingStage(1, 1, 1);
  ASSERT_NE(stage, nullptr);
  // Pixels 2 to 7: black, black, white, white, black, black. Pixel 5 meets pixel 6 across pairs.
  for (auto& c : channels_) c[4] = c[5] = 255;
  EXPECT_TRUE(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, out_, 6, 2, 1})) << "pairs from 2";
  // Pairs are counted from the band's first pixel, not from even positions. Starting at 1 they are
  // 1-2, 3-4 and 5-6, and 3-4 is black then white; starting at 2 every pair has one colour.
  EXPECT_FALSE(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, out_, 6, 1, 1})) << "pairs from 1";
  EXPECT_TRUE(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, out_, 1, 3, 1}))
      << "the odd last pixel has no partner";
  // One channel at 254 is enough to stop pixels 4 and 5 from counting as white.
  channels_[1][4] = channels_[1][5] = 254;
  EXPECT_TRUE(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, out_, 6, 1, 1})) << "not pure white";
}

TEST_F(EdgeStep, NullOutputRowsAreSkipped) {
  ColorStage* stage = HalvingStage(kForce);
  ASSERT_NE(stage, nullptr);
  out_[0] = nullptr;
  ASSERT_TRUE(Fix(stage, Inks(1)));
  EXPECT_EQ(dots_[1][0], 0xF3);
  // A null entry only drops its own plane, but a null table of rows fails the band. The pixels are
  // still those painted by Fix.
  EXPECT_FALSE(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, nullptr, 4, 4, 1}));
}

}  // namespace
}  // namespace zav

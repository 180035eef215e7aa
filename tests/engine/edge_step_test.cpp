#include <gtest/gtest.h>

#include <cstdint>

#include "engine/edge_step.h"
#include "tests/colour/colour_fixture.h"

namespace zav {
namespace {

class EdgeStep : public testing::ColourTest {
 protected:
  ColorStage* HalvingStage(uint32_t option, uint32_t bytes = 1, uint32_t scale = 0x20001) {
    options_[OptionWord::BlackWhiteEdges] = option;
    input_ = {3, bytes, 1, 0, 64};
    return Stage(3, 1, scale);
  }
  // Pixels 4 and 5 of a band from x0 = 4: black then white.
  uint32_t Fix(const ColorStage* stage, const InkSetRecord* inks, uint32_t bits = 2) {
    for (auto& c : channels_) {
      c[4] = 0;
      c[5] = 255;
    }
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
  ColorStage* stage = HalvingStage(3);
  ASSERT_NE(stage, nullptr);
  ASSERT_EQ(Fix(stage, Inks(1)), 0u);
  // Dot 2 (pixels 4 and 5) is bits 3-2 of byte 0; ink set 1 has black at plane 3.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(dots_[p][0], 0xF3) << "plane " << p;
  EXPECT_EQ(dots_[3][0], 0xFB);
  EXPECT_EQ(dots_[0][1], 0xFF);
}

TEST_F(EdgeStep, AnotherOptionFailsABandWithAnEdge) {
  ColorStage* stage = HalvingStage(1);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(Fix(stage, Inks(1)), 1u);
  EXPECT_EQ(dots_[0][0], 0xFF);
}

TEST_F(EdgeStep, SkipsWhatItCannotAddress) {
  EXPECT_EQ(Fix(HalvingStage(1), Inks(2)), 0u) << "no black ink";
  EXPECT_EQ(Fix(HalvingStage(1, 2), Inks(1)), 0u) << "16-bit input";
  EXPECT_EQ(Fix(HalvingStage(1, 1, 2), Inks(1)), 0u) << "not halved";
  EXPECT_EQ(Fix(HalvingStage(1), Inks(1), 1), 0u) << "1-bit dots";
  EXPECT_EQ(Fix(HalvingStage(0), Inks(1)), 0u) << "option off";
  EXPECT_EQ(dots_[0][0], 0xFF);
}

TEST_F(EdgeStep, NullOutputRowsAreSkipped) {
  ColorStage* stage = HalvingStage(3);
  ASSERT_NE(stage, nullptr);
  out_[0] = nullptr;
  ASSERT_EQ(Fix(stage, Inks(1)), 0u);
  EXPECT_EQ(dots_[1][0], 0xF3);
  EXPECT_EQ(FixBlackWhiteEdges(stage, Inks(1), 2, {rows_, nullptr, 4, 4, 1}), 1u);
}

}  // namespace
}  // namespace zav

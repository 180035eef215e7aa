/*
 * Runs the plane copy and grey level stages on a few hand-made pixels and compares the output with
 * values worked out by hand. A test builds a stage and a plane line set, hands both to
 * RunColorStage with the input rows, and reads the result back from the set, whose written range
 * tells which positions the run filled. Missing rows, two-byte samples and steps that must be
 * refused are covered too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colour/plane_copy.h"
#include "colour/separation_context.h"
#include "colour_fixture.h"

namespace zav {
namespace {

class SimpleStages : public testing::ColourTest {
 protected:
  PlaneLineSet* Lines(uint32_t planes, int32_t width, int32_t sampleBytes, int32_t attributes,
                      const uint32_t* zero = nullptr) {
    PlaneLineSet* set = CreatePlaneLineSet(static_cast<int32_t>(planes), width, sampleBytes,
                                           attributes, zero, -1, pool_);
    // ASSERT_NE would not compile here, as it returns without a value and this helper has to
    // return the set.
    EXPECT_NE(set, nullptr);
    return set;
  }
  // Index 0 of the result is position writtenStart, not position 0 of the line. An absent line
  // gives an empty vector, so a comparison with expected samples fails instead of reading through
  // null.
  std::vector<uint8_t> Line(PlaneLineSet* set, int32_t plane, uint32_t line) {
    const uint8_t* at = GetPlaneLine8(set, plane, line);
    return at ? std::vector<uint8_t>(at + set->writtenStart, at + set->writtenEnd)
              : std::vector<uint8_t>{};
  }
  LineRandomState random_{};
};

TEST_F(SimpleStages, PlaneCopiesRepeatEverySampleByTheScale) {
  input_ = {104, 1, 2, 1, 8};
  ColorStage* stage = Stage(104, 1, 4);
  ASSERT_NE(stage, nullptr);
  // Plane 2 is marked as zero, so its input samples 21 and 22 must not reach the output.
  const uint32_t zero[kMaxPlanes] = {0, 0, 1, 0};
  PlaneLineSet* set = Lines(4, 32, 1, 1, zero);
  // Plane p, pixel x holds 10p + x at sample 2x (stride 2).
  uint8_t planes[4][16] = {};
  for (int p = 0; p < 4; ++p)
    for (int x = 0; x < 8; ++x) planes[p][2 * x] = static_cast<uint8_t>(10 * p + x);
  uint8_t attributes[8] = {7, 8, 9, 10, 11, 12, 13, 14};
  const void* rows[4] = {planes[0], planes[1], planes[2], planes[3]};
  const uint8_t* attributeRows[1] = {attributes};
  ASSERT_TRUE(RunColorStage(stage, set, &random_, {rows, attributeRows, 2, 1, 1, 0}));
  // Pixels 1 and 2 at scale 4 fill positions 1 x 4 = 4 up to, but not including, 3 x 4 = 12.
  EXPECT_EQ(set->writtenStart, 4);
  EXPECT_EQ(set->writtenEnd, 12);
  EXPECT_EQ(Line(set, 1, 0), (std::vector<uint8_t>{11, 11, 11, 11, 12, 12, 12, 12}));
  EXPECT_EQ(Line(set, 2, 0), std::vector<uint8_t>(8, 0)) << "a zero plane";
  EXPECT_EQ(std::vector<uint8_t>(set->attributeLines + 4, set->attributeLines + 12),
            (std::vector<uint8_t>{8, 8, 8, 8, 9, 9, 9, 9}));
}

TEST_F(SimpleStages, AMissingPlaneRowLeavesThatPlaneLineAbsentAndUntouched) {
  ColorStage* stage = Stage(104, 1, 1);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(4, 64, 1, 0);
  // Leaves a mark in the line before the run, so that a write to it would be noticed.
  GetPlaneLine8(set, 3, 0)[0] = 99;
  uint8_t plane[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const void* rows[8] = {plane, plane, plane, nullptr, plane, plane, plane, plane};
  ASSERT_TRUE(RunColorStage(stage, set, &random_, {rows, nullptr, 4, 0, 2, 0}));
  EXPECT_EQ(GetPlaneLine8(set, 3, 0), nullptr);
  // The run has cleared this flag, and GetPlaneLine8 gives null without it. Setting it by hand
  // makes the memory readable again, to look for the mark.
  set->linePresent[3][0] = 1;
  EXPECT_EQ(GetPlaneLine8(set, 3, 0)[0], 99);
  EXPECT_EQ(Line(set, 3, 1), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(SimpleStages, SixteenBitPlaneCopiesKeepTheirSamples) {
  input_ = {101, 2, 1, 1, 8};
  ColorStage* stage = Stage(101, 0, 2);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(1, 16, 2, 1);
  // The low byte comes first, so 0x34, 0x12 is the sample 0x1234.
  const uint8_t samples[6] = {0x34, 0x12, 0xCD, 0xAB, 0xFF, 0xFF};
  const uint8_t attributes[3] = {5, 6, 7};
  const void* rows[1] = {samples};
  const uint8_t* attributeRows[1] = {attributes};
  ASSERT_TRUE(RunColorStage(stage, set, &random_, {rows, attributeRows, 2, 0, 1, 0}));
  const uint16_t* line = GetPlaneLine16(set, 0, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ((std::vector<uint16_t>(line, line + 4)),
            (std::vector<uint16_t>{0x1234, 0x1234, 0xABCD, 0xABCD}));
  EXPECT_EQ((std::vector<uint8_t>(set->attributeLines, set->attributeLines + 4)),
            (std::vector<uint8_t>{5, 5, 6, 6}));
}

TEST_F(SimpleStages, PlaneCopiesRefuseAMissingAttributeRow) {
  input_ = {104, 1, 1, 1, 8};
  ColorStage* stage = Stage(104, 1, 1);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(4, 8, 1, 1);
  uint8_t plane[8] = {};
  const void* rows[8] = {plane, plane, plane, plane, plane, plane, plane, plane};
  // Only the rows of the lines in the step have to be there: the null second row stops a step of
  // two lines but not one of a single line. A null array is refused even for one line.
  const uint8_t* attributeRows[2] = {plane, nullptr};
  EXPECT_FALSE(RunColorStage(stage, set, &random_, {rows, attributeRows, 4, 0, 2, 0}));
  EXPECT_TRUE(RunColorStage(stage, set, &random_, {rows, attributeRows, 4, 0, 1, 0}));
  EXPECT_FALSE(RunColorStage(stage, set, &random_, {rows, nullptr, 4, 0, 1, 0}));
}

TEST_F(SimpleStages, GreyLevelsWeighTheThreeChannels) {
  ColorStage* stage = Stage(3, 3, 2, 7);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(6, 16, 1, 0);
  const uint8_t c0[4] = {255, 255, 0, 0}, c1[4] = {255, 0, 255, 0}, c2[4] = {255, 0, 0, 255};
  const void* rows[3] = {c0, c1, c2};
  ASSERT_TRUE(RunColorStage(stage, set, &random_, {rows, nullptr, 4, 0, 1, 0}));
  // The weights are 30, 59 and 11 in 100 with the remainder dropped: 255 x 30 / 100 gives 76, 255
  // x 59 / 100 gives 150 and 255 x 11 / 100 gives 28. Scale 2 writes each level twice.
  EXPECT_EQ(Line(set, 0, 0), (std::vector<uint8_t>{255, 255, 76, 76, 150, 150, 28, 28}));
}

TEST_F(SimpleStages, GreyLevelsOfSixteenBitSamplesTakeTheHighByte) {
  input_ = {3, 2, 1, 0, 8};
  ColorStage* stage = Stage(3, 3, 1, 7);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(6, 8, 1, 0);
  // The low bytes differ from the high ones, so taking the wrong byte changes the result: the
  // first sample of c0 is 0x10FF and counts as 0x10.
  const uint8_t c0[4] = {0xFF, 0x10, 0x00, 0xFF}, c1[4] = {0xFF, 0x20, 0x00, 0x00},
                c2[4] = {0x00, 0x30, 0x00, 0x00};
  const void* rows[6] = {c0, c1, c2, c0, c1, c2};
  ASSERT_TRUE(RunColorStage(stage, set, &random_, {rows, nullptr, 2, 0, 2, 0}));
  // Pixel 0 is (480 + 1888 + 528) / 100 = 28. In pixel 1 only c0 has a high byte other than 0,
  // which gives 76.
  EXPECT_EQ(Line(set, 0, 0), (std::vector<uint8_t>{(0x10 * 30 + 0x20 * 59 + 0x30 * 11) / 100, 76}));
  EXPECT_EQ(Line(set, 0, 1), Line(set, 0, 0));
}

TEST_F(SimpleStages, GreyLevelsRefuseStepsBeyondTheWidestLine) {
  ColorStage* stage = Stage(3, 3, 1, 7);
  ASSERT_NE(stage, nullptr);
  PlaneLineSet* set = Lines(6, 64, 1, 0);
  uint8_t c[64] = {};
  const void* rows[3] = {c, c, c};
  EXPECT_TRUE(RunColorStage(stage, set, &random_, {rows, nullptr, 64, 0, 1, 0}));
  // The end of the step counts, not its width: 1 + 64 = 65 is one pixel too many.
  EXPECT_FALSE(RunColorStage(stage, set, &random_, {rows, nullptr, 64, 1, 1, 0}));
}

}  // namespace
}  // namespace zav

/*
 * Checks which kernel the line runners pick for a step and what they hand it, with no real
 * separation taking place. The fixture fills the kernel slots of a context with numbered
 * recorders, and a run leaves the recorder's number, the row and attribute pointers, the seed and
 * the pixel range in one record. The next kernel call overwrites that record and a refused step
 * leaves it as it was, so a test reads it straight after a run and clears it before the refusals
 * it wants to prove silent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colour/separation_context.h"
#include "colour_fixture.h"

namespace zav {
namespace {

// What the last kernel call was handed.
struct Call {
  // Stays 0 until a kernel runs, as the recorders are numbered from 1.
  int kernel = 0;
  const void* aux = nullptr;
  uint32_t seed = 0;
  const uint8_t* frame[8] = {};
  const uint8_t* attributes[2] = {};
  int32_t first = 0, end = 0;
};
Call last;

template <int N>
void Record(const SeparationTableSet* const*, const void* aux, PlaneLineSet*, uint32_t seed,
            uint32_t, uint32_t, uint32_t, const uint8_t* const* frame,
            const uint8_t* const* attributes, uint32_t, int32_t first, int32_t end) {
  last.kernel = N;
  last.aux = aux;
  last.seed = seed;
  // Reads eight entries whatever the number of lines, so a runner has to fill the whole frame even
  // for one line.
  for (int i = 0; i < 8; ++i) last.frame[i] = frame[i];
  last.attributes[0] = attributes[0];
  last.attributes[1] = attributes[1];
  last.first = first;
  last.end = end;
}

class LineRunners : public testing::ColourTest {
 protected:
  // Overrides the base fixture's set-up, which therefore runs only because it is called here.
  void SetUp() override {
    testing::ColourTest::SetUp();
    context_.firstPair[0] = Record<1>;  // two lines
    context_.firstPair[1] = Record<2>;  // one line
    context_.secondPair[0] = Record<3>;
    context_.secondPair[1] = Record<4>;
    context_.pixelStride = 4;
    context_.bytesPerSample = 1;
    context_.maxWidth = 100;
    context_.scaleCode = 2;
    lines_ = CreatePlaneLineSet(4, 200, 1, 1, nullptr, -1, pool_);
    ASSERT_NE(lines_, nullptr);
    last = Call{};
  }
  // The step takes width before x, the reverse of these parameters.
  bool Run(int32_t lines, int32_t x = 0, int32_t width = 10, int32_t firstLine = 0) {
    return SeparateLineFourChannel(&context_, lines_, &random_,
                                   {rows_, attributes_, width, x, lines, firstLine});
  }

  SeparationContext context_{};
  PlaneLineSet* lines_ = nullptr;
  LineRandomState random_{};
  // 100 pixels of 4 one-byte samples fill the 400 bytes of a row.
  uint8_t pixels_[8][400] = {};
  const void* rows_[8] = {pixels_[0], pixels_[1], pixels_[2], pixels_[3],
                          pixels_[4], pixels_[5], pixels_[6], pixels_[7]};
  uint8_t attributeBytes_[2][100] = {};
  const uint8_t* attributes_[2] = {attributeBytes_[0], attributeBytes_[1]};
};

TEST_F(LineRunners, OneLineRepeatsLineZeroAndCallsTheOneLineKernel) {
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(last.kernel, 2);
  EXPECT_EQ(lines_->singleLine, 1u);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(last.frame[4 + c], last.frame[c]);
  EXPECT_EQ(last.frame[0], pixels_[0]);
}

TEST_F(LineRunners, TwoLinesAreOneLineOnlyWhenEveryAddressAgrees) {
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(last.kernel, 1);
  EXPECT_EQ(lines_->singleLine, 0u);
  // Addresses decide, not contents: all rows hold zeros, yet the run above used the two-line
  // kernel.
  for (int c = 0; c < 4; ++c) rows_[4 + c] = rows_[c];
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(last.kernel, 2) << "the same line twice";
  context_.attributeStride = 1;
  attributes_[1] = attributeBytes_[1];
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(last.kernel, 1) << "the attribute lines differ";
}

TEST_F(LineRunners, WithoutAttributesEveryPixelReadsOneZeroByte) {
  ASSERT_TRUE(Run(2));
  ASSERT_NE(last.attributes[0], nullptr);
  EXPECT_EQ(last.attributes[0], last.attributes[1]);
  EXPECT_EQ(*last.attributes[0], 0);
}

TEST_F(LineRunners, DirectKernelsNeedAttributesAndADirectTable) {
  const DirectInkTable direct{};
  context_.directTable = &direct;
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(last.kernel, 1) << "no attribute plane";
  context_.attributeStride = 2;
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(last.kernel, 3);
  EXPECT_EQ(last.aux, &direct);
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(last.kernel, 4);
}

// Line numbers are halved before seeding: 4 and 5 both give pair 2, and 6 gives pair 3.
TEST_F(LineRunners, LinesAreSeededInPairs) {
  ASSERT_TRUE(Run(1, 0, 10, 4));
  const uint32_t four = last.seed;
  ASSERT_TRUE(Run(1, 0, 10, 5));
  EXPECT_EQ(last.seed, four);
  LineRandomState state{};
  EXPECT_EQ(four, SeedLineRandom(&state, 2));
  ASSERT_TRUE(Run(1, 0, 10, 6));
  EXPECT_NE(last.seed, four);
}

TEST_F(LineRunners, RefusesStepsBeforeAnyKernelRuns) {
  EXPECT_TRUE(Run(1, 90, 10)) << "ends at the widest line";
  EXPECT_EQ(last.end, 100);
  last = Call{};
  EXPECT_FALSE(Run(1, 91, 10));
  EXPECT_FALSE(Run(3));
  EXPECT_FALSE(Run(0));
  rows_[6] = nullptr;
  EXPECT_FALSE(Run(2)) << "a missing channel of line 1";
  EXPECT_TRUE(Run(1)) << "line 1 is not read";
  last = Call{};
  context_.attributeStride = 1;
  attributes_[0] = nullptr;
  EXPECT_FALSE(Run(1));
  EXPECT_EQ(last.kernel, 0);
}

TEST_F(LineRunners, HalvingNeedsEvenPixels) {
  // Start and width must both be even: 3 fails as a start and 5 as a width, while 2 and 6 pass and
  // cover pixels 2 to 7.
  context_.scaleCode = 0x20001;
  EXPECT_FALSE(Run(1, 3, 6));
  EXPECT_FALSE(Run(1, 2, 5));
  ASSERT_TRUE(Run(1, 2, 6));
  EXPECT_EQ(last.first, 2);
  EXPECT_EQ(last.end, 8);
}

TEST_F(LineRunners, ThreeChannelsFallBackToTheFillPair) {
  // With this pair empty the runner turns to the fill pair, where one line still selects slot 1,
  // hence kernel 6.
  context_.firstPair[0] = context_.firstPair[1] = nullptr;
  context_.fillPair[0] = Record<5>;
  context_.fillPair[1] = Record<6>;
  ASSERT_TRUE(
      SeparateLineThreeChannel(&context_, lines_, &random_, {rows_, attributes_, 4, 0, 1, 0}));
  EXPECT_EQ(last.kernel, 6);
  EXPECT_EQ(last.aux, &context_.fill);
  EXPECT_EQ(last.frame[3], last.frame[0]) << "three channels: line 1 starts at entry 3";
}

}  // namespace
}  // namespace zav

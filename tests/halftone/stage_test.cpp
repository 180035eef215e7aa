/*
 * Exercises the creation of a halftone stage inside its holder: which pairings of input kind,
 * halftone mode and output bit code are refused, how many dots and bytes a row takes, which method
 * each plane gets, and what a new stage contains. The tests build an OutputFormat, ask for a
 * holder from a memory pool and look at the holder or at the last error code. That code outlives a
 * call, so it is cleared before a creation whose code matters. The last test repeats creation
 * while allocations fail.
 */
#include "halftone/stage.h"

#include <gtest/gtest.h>

#include "halftone/screening.h"
#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::StageInks;

class StageTest : public testing::PoolTest {
 protected:
  OutputFormat Output(uint32_t halftone, uint32_t outBit, uint32_t inkSet = 1) const {
    OutputFormat out{};
    out.inkSet = inkSet;
    out.halftone = halftone;
    out.outBit = outBit;
    out.hRes = out.vRes = 360;
    return out;
  }
  HalftoneStageHolder* Holder(const OutputFormat& out, uint32_t kind, int32_t width = 100,
                              uint32_t sampleBytes = 1) {
    return CreateHalftoneStageHolder(&out, &record_, kind, width, sampleBytes, inks_.get(), pool_);
  }
  ParameterRecord record_{};
  StageInks inks_{{1, 2, 3, 0}, 3};
};

TEST_F(StageTest, FiveLevelOutputNeedsScreeningOfEightBitColour) {
  struct Refusal {
    uint32_t kind, halftone;
    HalftoneStageError code;
  };
  // The output bit code is 34 in all three cases. Kind 1 with mode 3 is accepted below, so neither
  // the bit code nor the mode is enough for a refusal; the pairing with the kind decides.
  for (const Refusal& r : {Refusal{4, 3, HalftoneStageError::DenseTwoBitFiveLevels},
                           Refusal{6, 3, HalftoneStageError::DenseTwoBitFiveLevels},
                           Refusal{1, 5, HalftoneStageError::FiveLevelsNeedScreen}}) {
    ResetLastError();
    EXPECT_EQ(Holder(Output(r.halftone, 34), r.kind), nullptr);
    EXPECT_EQ(LastErrorCode(), CodeOf(r.code));
  }
  ResetLastError();
  EXPECT_NE(Holder(Output(3, 34), 1), nullptr);
  EXPECT_EQ(Holder(Output(4, 1), 1), nullptr);  // no such halftone mode
  // An unknown mode returns null but records nothing, so a caller cannot rely on the code alone to
  // notice the failure.
  EXPECT_EQ(LastErrorCode(), 0u);
  // Each of these three calls has one null pointer among otherwise valid arguments, so the null is
  // the only possible cause.
  EXPECT_EQ(CreateHalftoneStageHolder(nullptr, &record_, 1, 8, 1, inks_.get(), pool_), nullptr);
  const OutputFormat out = Output(3, 2);
  EXPECT_EQ(CreateHalftoneStageHolder(&out, nullptr, 1, 8, 1, inks_.get(), pool_), nullptr);
  EXPECT_EQ(CreateHalftoneStageHolder(&out, &record_, 1, 8, 1, nullptr, pool_), nullptr);
}

TEST_F(StageTest, RowLengthRoundsUpToWholeBytesOfEightDots) {
  // The columns are width, dots per row, then bytes at one and at two bits per dot. Width 17 needs
  // 3 groups of eight, so 24 dots, which take 3 bytes or 24 * 2 / 8 = 6.
  for (const auto& [width, length, bytes1, bytes2] : {std::array<uint32_t, 4>{1, 8, 1, 2},
                                                      {16, 16, 2, 4},
                                                      {17, 24, 3, 6},
                                                      {1000, 1000, 125, 250}}) {
    const HalftoneStageHolder* one = Holder(Output(3, 1), 1, static_cast<int32_t>(width));
    const HalftoneStageHolder* two = Holder(Output(3, 2), 1, static_cast<int32_t>(width));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->kind, kHalftoneHolderKind);
    EXPECT_EQ(one->rowLength, length);
    EXPECT_EQ(one->bitsPerDot, 1u);
    EXPECT_EQ(two->bitsPerDot, 2u);
    EXPECT_EQ(OutputRowBytes(one), bytes1);
    EXPECT_EQ(OutputRowBytes(two), bytes2);
  }
  EXPECT_EQ(OutputRowBytes(nullptr), 0u);
}

TEST_F(StageTest, PlaneMethodsFollowHalftoneModeAndInkSet) {
  StageInks six({1, 2, 3, 0, 4, 5}, 3);
  HalftoneMethod method[kMaxPlanes];
  ASSERT_TRUE(AssignPlaneMethods(method, 3, 25, six.get()));
  for (int p = 0; p < kMaxPlanes; ++p) {
    EXPECT_EQ(method[p], p < 6 ? HalftoneMethod::Threshold : HalftoneMethod::None);
  }
  // Ink set 25 diffuses its first five planes; ink set 11 has no row and diffuses none.
  ASSERT_TRUE(AssignPlaneMethods(method, 5, 25, six.get()));
  // The array is reused from the call above, which left plane 5 at Threshold. Finding None there
  // shows that a call overwrites what an earlier one wrote.
  for (int p = 0; p < kMaxPlanes; ++p) {
    EXPECT_EQ(method[p], p < 5 ? HalftoneMethod::Diffusion : HalftoneMethod::None) << p;
  }
  ASSERT_TRUE(AssignPlaneMethods(method, 6, 11, six.get()));
  for (HalftoneMethod m : method) EXPECT_EQ(m, HalftoneMethod::None);
  ASSERT_TRUE(AssignPlaneMethods(method, 6, 0, six.get()));
  EXPECT_EQ(method[0], HalftoneMethod::Diffusion);
  EXPECT_EQ(method[1], HalftoneMethod::None);

  EXPECT_FALSE(AssignPlaneMethods(method, 4, 1, six.get()));
  EXPECT_FALSE(AssignPlaneMethods(method, 3, 1, nullptr));
}

TEST_F(StageTest, NewStageHoldsEmptyRecordsAndTheBuiltInSwitchTable) {
  HalftoneStageHolder* holder = Holder(Output(5, 2, 1), 5, 64, 2);
  ASSERT_NE(holder, nullptr);
  const HalftoneStage& stage = *holder->stage;
  ASSERT_NE(stage.thresholdMethod, nullptr);
  // The holder was asked for with two bytes per sample, so only the 16-bit kernel is filled in.
  EXPECT_EQ(stage.thresholdMethod->kernel8, nullptr);
  EXPECT_EQ(stage.thresholdMethod->kernel16, ThresholdLineB2In16);
  ASSERT_NE(stage.schedule, nullptr);
  EXPECT_EQ(stage.schedule->screenSets, nullptr);
  EXPECT_EQ(stage.schedule->positions, nullptr);
  ASSERT_NE(stage.counters, nullptr);
  for (const auto& plane : stage.counters->counter) {
    for (uint64_t c : plane) EXPECT_EQ(c, 0u);
  }
  for (const ErrorDiffusionPlane* plane : stage.diffusion) EXPECT_EQ(plane, nullptr);
  // The stage keeps the caller's pointer, so the inks have to outlive it.
  EXPECT_EQ(stage.inks, inks_.get());
  ASSERT_NE(stage.bank, nullptr);
  EXPECT_TRUE(SetToneTableCallback(holder->stage, nullptr, nullptr));
}

TEST_F(StageTest, EveryFailedAllocationFailsCreationAndLeavesThePoolWhole) {
  const OutputFormat out = Output(3, 2);
  const uint64_t n = host::ForEachFailingAllocation(
      [&](uint64_t) {
        MemoryPool* pool = CreatePool(callbacks_.allocate, callbacks_.free);
        // The pool's own creation may be what fails; there is then nothing to build a holder in.
        if (!pool) return;
        const HalftoneStageHolder* holder =
            CreateHalftoneStageHolder(&out, &record_, 1, 64, 1, inks_.get(), pool);
        // A round may also complete without a failure, and then a holder is a proper result.
        if (host::Ledger().failures > 0) {
          EXPECT_EQ(holder, nullptr);
        }
        DestroyPool(pool);
      },
      false);
  EXPECT_GT(n, 1u);
}

}  // namespace
}  // namespace zav

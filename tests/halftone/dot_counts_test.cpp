/*
 * Reads dot counters back through ReadDotCounts and feeds them through AddDotCounts, checking
 * which counter lands in which output slot. CountedStage preloads the counters with values that
 * tell their plane and index, so a count taken from the wrong place shows at once. A successful
 * read clears the counters, while a failed one leaves them as they were.
 */
#include "halftone/dot_counts.h"

#include <gtest/gtest.h>

#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::StageInks;

// The stage points at this object's own counters and borrows the ink record, so a copy would still
// use the first object's counters, and the StageInks must outlive it.
struct CountedStage {
  DotCounters counters{};
  HalftoneStage stage{};
  explicit CountedStage(const InkSetRecord* inks) {
    stage.inks = inks;
    stage.counters = &counters;
    for (int p = 0; p < kMaxPlanes; ++p) {
      for (int j = 0; j < kDotCounterCodes; ++j) {
        // Plane 1, index 2 holds 103. The + 1 keeps plane 0, index 0 from starting at the zero
        // that a cleared counter has.
        counters.counter[p][j] = 100u * static_cast<uint32_t>(p) + static_cast<uint32_t>(j) + 1;
      }
    }
  }
};

TEST(DotCounts, ThreeCountsPerOutputColourThenCleared) {
  StageInks inks({1, 2, 3, 0}, 3);
  CountedStage s(inks.get());
  uint64_t out[36] = {};
  ASSERT_EQ(ReadDotCounts(&s.stage, out), 12u);
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(out[3 * i + j], 100u * i + j + 1);
  }
  ASSERT_EQ(ReadDotCounts(&s.stage, out), 12u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(out[k], 0u);
}

TEST(DotCounts, OneBitInksGiveOneCountAndFiveLevelInksThree) {
  StageInks oneBit({4, 5}, 1);
  CountedStage a(oneBit.get());
  uint64_t out[36];
  std::fill(std::begin(out), std::end(out), 99u);
  ASSERT_EQ(ReadDotCounts(&a.stage, out), 6u);
  EXPECT_EQ((std::vector<uint64_t>(out, out + 6)), (std::vector<uint64_t>{1, 0, 0, 101, 0, 0}));

  StageInks fiveLevels({1, 2}, 5);
  CountedStage b(fiveLevels.get());
  ASSERT_EQ(ReadDotCounts(&b.stage, out), 6u);
  EXPECT_EQ((std::vector<uint64_t>(out, out + 6)), (std::vector<uint64_t>{1, 2, 3, 101, 102, 103}));
}

TEST(DotCounts, FailedReadKeepsTheCounters) {
  StageInks inks({1, 2}, 3);
  inks.record.dotLevels[1] = 2;  // not a level count the counters know
  CountedStage s(inks.get());
  uint64_t out[36] = {};
  EXPECT_EQ(ReadDotCounts(&s.stage, out), 0u);
  EXPECT_EQ(out[0], 1u);  // the first colour was written before the failure
  EXPECT_EQ(s.counters.counter[0][0], 1u);
  EXPECT_EQ(ReadDotCounts(nullptr, out), 0u);
  EXPECT_EQ(ReadDotCounts(&s.stage, nullptr), 0u);
}

TEST(DotCounts, CountersCarryIntoTheirHighHalf) {
  DotCounters counters{};
  counters.counter[3][0] = 0xFFFFFFFFu;
  // counts[k] goes to counter[k - 1]: the 1 takes counter 0 from 0xFFFFFFFF to 0x100000000, and
  // the second call adds one more.
  const uint32_t counts[kSpanCounts] = {0, 1, 0xFFFFFFFFu, 0, 0, 0, 2};
  AddDotCounts(counters, 3, counts);
  AddDotCounts(counters, 3, counts);
  EXPECT_EQ(counters.counter[3][0], 0x100000001u);
  EXPECT_EQ(counters.counter[3][1], 0x1FFFFFFFEu);
  EXPECT_EQ(counters.counter[3][5], 4u);
}

}  // namespace
}  // namespace zav

/*
 * Checks the store that holds two lines of samples per plane, plus the random state seeded for a
 * line number. A set comes from the fixture's pool, and the getters turn a plane and line into an
 * address, or into null when that line may not be read. Flags, presence and written range live in
 * the set itself, so a change made between two getter calls alters what the second one returns.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tables_fixture.h"

namespace zav {
namespace {

using PlaneLines = testing::TablesTest;

TEST(LineSeed, FillsTheStateFromTheLineNumber) {
  LineRandomState state{};
  // The return value is the last state word, s3, so callers get the final draw without reading the
  // state. A null state gives 0.
  EXPECT_EQ(SeedLineRandom(&state, 0), 0xE82F2E4Fu);
  EXPECT_EQ(state.s0, 0xC02BB292u);
  EXPECT_EQ(state.s1, 0x18372D95u);
  EXPECT_EQ(state.s2, 0x3A439ADFu);
  EXPECT_EQ(state.s3, 0xE82F2E4Fu);
  EXPECT_EQ(SeedLineRandom(&state, 1), 0xB89DC331u);
  EXPECT_EQ(SeedLineRandom(nullptr, 1), 0u);
}

TEST(LineSeed, GeneratorStepsTheCongruentialSequence) {
  EXPECT_EQ(NextLineRandom(0), 62003u);
  EXPECT_EQ(NextLineRandom(1), 69069u + 62003u);
  EXPECT_EQ(NextLineRandom(0xFFFFFFFFu), 62003u - 69069u);  // wraps modulo 2^32
}

// The length is (width / 8 + 1) * 8, so a width that is already a multiple of eight still gains
// eight samples: 8 gives 16, 400 gives 408.
TEST_F(PlaneLines, LinesAreAMultipleOfEightAboveTheWidth) {
  const struct {
    int32_t width, lineLength;
  } cases[] = {{1, 8}, {7, 8}, {8, 16}, {15, 16}, {400, 408}};
  for (const auto& c : cases) {
    PlaneLineSet* set = CreatePlaneLineSet(4, c.width, 1, 0, nullptr, -1, pool_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lineLength, c.lineLength) << "width " << c.width;
  }
}

TEST_F(PlaneLines, RefusesWhatCannotBeLaidOut) {
  const struct {
    const char* why;
    int32_t planes, width, sampleBytes, attributes;
  } cases[] = {{"no width", 4, 0, 1, 0},         {"no planes", 0, 8, 1, 0},
               {"thirteen planes", 13, 8, 1, 0}, {"3-byte samples", 4, 8, 3, 0},
               {"no sample size", 4, 8, 0, 0},   {"attribute flag 2", 4, 8, 1, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        CreatePlaneLineSet(c.planes, c.width, c.sampleBytes, c.attributes, nullptr, -1, pool_),
        nullptr)
        << c.why;
  }
}

TEST_F(PlaneLines, LinesLieOneAfterAnotherWithTheAttributesLast) {
  const uint32_t zero[kMaxPlanes] = {0, 1, 0, 0};
  PlaneLineSet* set = CreatePlaneLineSet(4, 8, 1, 1, zero, 2, pool_);
  ASSERT_NE(set, nullptr);
  for (int32_t p = 0; p < 4; ++p) {
    for (uint32_t l = 0; l < 2; ++l) {
      EXPECT_EQ(GetPlaneLine8(set, p, l), set->lines + (2 * p + l) * 16);
    }
  }
  EXPECT_EQ(set->attributeLines, set->lines + 8 * 16);
  EXPECT_EQ(GetAttributeLine(set, 1), set->attributeLines + 16);
  EXPECT_EQ(set->zeroPlane[1], 1u);
  EXPECT_EQ(set->blankPlane, 2);
  EXPECT_EQ(set->linePresent[4][0], 0u) << "planes beyond the count are absent";
}

TEST_F(PlaneLines, OneLineStepsReadLineZeroForLineOne) {
  PlaneLineSet* set = CreatePlaneLineSet(2, 8, 1, 1, nullptr, -1, pool_);
  ASSERT_NE(set, nullptr);
  set->singleLine = 1;
  EXPECT_EQ(GetPlaneLine8(set, 1, 1), GetPlaneLine8(set, 1, 0));
  EXPECT_EQ(GetAttributeLine(set, 1), set->attributeLines);
  EXPECT_EQ(GetPlaneLine8(set, 2, 0), nullptr);
  EXPECT_EQ(GetPlaneLine8(set, -1, 0), nullptr);
  EXPECT_EQ(GetPlaneLine8(set, 0, 2), nullptr);
  EXPECT_EQ(GetPlaneLine16(set, 0, 0), nullptr) << "8-bit lines have no 16-bit view";
}

TEST_F(PlaneLines, SixteenBitLinesHaveOnlyTheSixteenBitView) {
  PlaneLineSet* set = CreatePlaneLineSet(2, 8, 2, 0, nullptr, -1, pool_);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetPlaneLine8(set, 0, 0), nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(GetPlaneLine16(set, 1, 1)), set->lines + 3 * 16 * 2);
}

TEST_F(PlaneLines, PresenceFollowsTheHostsRows) {
  PlaneLineSet* set = CreatePlaneLineSet(3, 8, 1, 0, nullptr, -1, pool_);
  ASSERT_NE(set, nullptr);
  int row = 0;
  const void* rows[6] = {&row, &row, nullptr, &row, &row, &row};
  ASSERT_TRUE(SetPlaneLinePresence(set, rows, 2));
  EXPECT_EQ(GetPlaneLine8(set, 2, 0), nullptr);
  EXPECT_NE(GetPlaneLine8(set, 2, 1), nullptr);
  ASSERT_TRUE(SetPlaneLinePresence(set, rows, 1));
  EXPECT_EQ(GetPlaneLine8(set, 0, 1), nullptr) << "one line leaves line 1 absent";
  EXPECT_FALSE(SetPlaneLinePresence(set, rows, 3));
  EXPECT_FALSE(SetPlaneLinePresence(set, nullptr, 1));
}

TEST_F(PlaneLines, AWrittenRangeStandsOnlyInsideTheLine) {
  PlaneLineSet* set = CreatePlaneLineSet(1, 7, 1, 0, nullptr, -1, pool_);
  ASSERT_NE(set, nullptr);
  // Width 7 gives a line of 8, so an end of 8 just fits although it passes the width.
  StoreWrittenRange(*set, ScaledOutputRange(2, 1, 4));
  EXPECT_EQ(set->writtenStart, 2);
  EXPECT_EQ(set->writtenEnd, 8);
  StoreWrittenRange(*set, ScaledOutputRange(4, 1, 4));  // ends at 16, beyond the line
  EXPECT_EQ(set->writtenEnd, 8) << "the previous range stays";
  // The stored start is 1 and the end 1 * 8 / 2 = 4, so the bit above the low sixteen leaves no
  // trace.
  StoreWrittenRange(*set, ScaledOutputRange(0x20001, 2, 8));
  EXPECT_EQ(set->writtenStart, 1);
  EXPECT_EQ(set->writtenEnd, 4);
}

}  // namespace
}  // namespace zav

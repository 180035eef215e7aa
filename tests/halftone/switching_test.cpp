/*
 * Exercises the line positions at which a page moves to its next screen set, the switch table that
 * gives layers for a line, and the restart of diffusion noise. A position list is a count followed
 * by that many lines. PreparePage installs a new list or refuses it, while ResetSwitchingPositions
 * rewrites the stored one under an unchanged count. The fixture wires a stage by hand to a
 * schedule, a set list and a switch table that it owns, so a test can change one of these and
 * watch the same call answer differently.
 */
#include "halftone/switching.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "halftone/diffusion_planes.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

class SwitchingTest : public testing::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    ASSERT_TRUE(InitSwitchTable(&table_));
    stage_.schedule = &schedule_;
    stage_.switchTable = &table_;
    schedule_.screenSets = &sets_;
    // Three sets leave room for two positions, as the first set needs none: position 0 starts set
    // 1 and position 1 starts set 2.
    sets_.setCount = 3;
  }
  // Returns a copy, so a result stays comparable after the stored list changes. No list and a list
  // of count 0 both come back empty.
  std::vector<int32_t> Stored() const {
    const SwitchingPositions* p = schedule_.positions;
    if (!p) return {};
    return std::vector<int32_t>(p->lines, p->lines + p->count);
  }

  ScreenSetList sets_{};
  ScreenSchedule schedule_{};
  SwitchTable table_{};
  HalftoneStage stage_{};
};

TEST_F(SwitchingTest, PageStoresAnAscendingListThatFitsTheScreenSets) {
  const int32_t list[] = {2, 100, 200};
  ASSERT_TRUE(PreparePage(&stage_, list, 0, pool_));
  EXPECT_EQ(Stored(), (std::vector<int32_t>{100, 200}));
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 99), 0u);
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 100), 1u);
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 5000), 2u);

  const int32_t equal[] = {2, 100, 100};
  ASSERT_TRUE(PreparePage(&stage_, equal, 0, pool_));
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 99), 0u);
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 100), 2u);

  // No list keeps the stored one; an empty list stores nothing to switch on.
  ASSERT_TRUE(PreparePage(&stage_, nullptr, 0, pool_));
  EXPECT_EQ(Stored(), (std::vector<int32_t>{100, 100}));
  const int32_t empty[] = {0};
  ASSERT_TRUE(PreparePage(&stage_, empty, 0, pool_));
  EXPECT_EQ(Stored(), std::vector<int32_t>{});
  EXPECT_EQ(ScreenSetOfLine(schedule_.positions, 7), 0u);
}

TEST_F(SwitchingTest, RefusedListLeavesTheStoredOne) {
  const int32_t stored[] = {2, 100, 200};
  ASSERT_TRUE(PreparePage(&stage_, stored, 0, pool_));
  struct Refusal {
    const char* why;
    std::vector<int32_t> list;
    SwitchingError code;
  };
  // The list {-1} has nothing after its count, so the count must be judged before a position is
  // read.
  const Refusal refusals[] = {
      {"more positions than sets", {3, 100, 200, 300}, SwitchingError::TooManyPositions},
      {"negative count", {-1}, SwitchingError::TooManyPositions},
      {"decrease", {2, 200, 100}, SwitchingError::BadOrder},
      {"negative first", {1, -5}, SwitchingError::BadOrder},
  };
  for (const Refusal& r : refusals) {
    ResetLastError();
    EXPECT_FALSE(PreparePage(&stage_, r.list.data(), 0, pool_)) << r.why;
    EXPECT_EQ(LastErrorCode(), CodeOf(r.code)) << r.why;
    // Checked after each refusal, so a list that fails halfway must not have replaced part of the
    // stored one.
    EXPECT_EQ(Stored(), (std::vector<int32_t>{100, 200})) << r.why;
  }
}

TEST_F(SwitchingTest, ResetOverwritesInPlaceOrChangesNothing) {
  const int32_t stored[] = {2, 100, 200};
  ASSERT_TRUE(PreparePage(&stage_, stored, 0, pool_));
  const SwitchingPositions* before = schedule_.positions;
  const int32_t moved[] = {2, 150, 300};
  ASSERT_TRUE(ResetSwitchingPositions(&stage_, moved));
  // The same object is rewritten, so a pointer taken before the reset shows the new lines.
  EXPECT_EQ(schedule_.positions, before);
  EXPECT_EQ(Stored(), (std::vector<int32_t>{150, 300}));

  struct Refusal {
    std::vector<int32_t> list;
    SwitchingError code;
  };
  // In {2, 300, 250} the first position is acceptable and only the second is out of order. The
  // whole list must therefore be checked before the first write, or 300 would already have
  // replaced 150.
  for (const Refusal& r : {Refusal{{2, 300, 250}, SwitchingError::BadOrder},
                           Refusal{{2, -1, 250}, SwitchingError::BadOrder},
                           Refusal{{1, 100}, SwitchingError::CountChanged},
                           Refusal{{-2}, SwitchingError::CountChanged}}) {
    ResetLastError();
    EXPECT_FALSE(ResetSwitchingPositions(&stage_, r.list.data()));
    EXPECT_EQ(LastErrorCode(), CodeOf(r.code));
    EXPECT_EQ(Stored(), (std::vector<int32_t>{150, 300}));
  }
  // Without a stored list only a missing list is accepted.
  HalftoneStage bare{};
  ScreenSchedule empty{};
  bare.schedule = &empty;
  EXPECT_TRUE(ResetSwitchingPositions(&bare, nullptr));
  EXPECT_FALSE(ResetSwitchingPositions(&bare, moved));
  // Null is refused once a list is stored, unlike in PreparePage, where it means to keep that
  // list.
  EXPECT_FALSE(ResetSwitchingPositions(&stage_, nullptr));
}

TEST_F(SwitchingTest, OneScreenSetTakesAnyCountAndNoSetListTakesNone) {
  // With a single set the limit of one position fewer than sets does not apply, so five positions
  // pass. Without a set list even one is too many.
  sets_.setCount = 1;
  const int32_t many[] = {5, 1, 2, 3, 4, 5};
  EXPECT_TRUE(PreparePage(&stage_, many, 0, pool_));
  EXPECT_EQ(Stored().size(), 5u);
  schedule_.screenSets = nullptr;
  const int32_t one[] = {1, 10};
  EXPECT_FALSE(PreparePage(&stage_, one, 0, pool_));
  EXPECT_EQ(LastErrorCode(), CodeOf(SwitchingError::TooManyPositions));
}

TEST_F(SwitchingTest, ReplacedListsGoBackToThePool) {
  const int32_t list[] = {2, 10, 20};
  ASSERT_TRUE(PreparePage(&stage_, list, 0, pool_));
  // Counted with one list already stored. Each round then replaces that list and has another
  // refused, so a block kept by either path would raise the count.
  const uint64_t live = LiveBlocks();
  for (int page = 0; page < 20; ++page) {
    ASSERT_TRUE(PreparePage(&stage_, list, 0, pool_));
    const int32_t refused[] = {2, 30, 20};
    ASSERT_FALSE(PreparePage(&stage_, refused, 0, pool_));
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST_F(SwitchingTest, PositionsAreRefusedOverATableThatSwitchesByItself) {
  // A table of two layers on every line: entries {value 7, 9; density 255, 128}.
  const uint8_t entry[kSwitchEntryBytes] = {7, 0, 9, 0, 255, 128};
  table_.entriesPerLine = 1;
  table_.entrySize = kSwitchEntryBytes;
  table_.lastLine = 0;
  table_.data = entry;
  const int32_t list[] = {1, 10};
  EXPECT_FALSE(PreparePage(&stage_, list, 0, pool_));
  // An empty list asks for no switching of its own, so it does not conflict with the table.
  const int32_t empty[] = {0};
  EXPECT_TRUE(PreparePage(&stage_, empty, 0, pool_));

  EXPECT_EQ(CountSwitchLayers(&table_, 0, 0), 2);
  const SwitchLayer first = GetSwitchLayer(&table_, 0, 0, 0);
  const SwitchLayer second = GetSwitchLayer(&table_, 0, 0, 1);
  EXPECT_EQ(first.value, 7);
  EXPECT_EQ(first.density, 255u);
  EXPECT_EQ(second.value, 9);
  EXPECT_EQ(second.density, 128u);
  ResetLastError();
  EXPECT_EQ(CountSwitchLayers(&table_, 1, 0), 0);
  EXPECT_EQ(LastErrorCode(), CodeOf(SwitchingError::LineOutsideTable));
}

TEST(SwitchTable, BuiltInTableGivesOneFullLayerValuedByTheLine) {
  SwitchTable table{};
  ASSERT_TRUE(InitSwitchTable(&table));
  // The largest 32-bit line comes back unchanged as the value, so it must not be narrowed to 16
  // bits on the way.
  for (int32_t line : {0, 1, 4097, 0x7FFFFFFF}) {
    EXPECT_EQ(CountSwitchLayers(&table, line, 5), 1);
    const SwitchLayer layer = GetSwitchLayer(&table, line, 5, 0);
    EXPECT_EQ(layer.value, line);
    EXPECT_EQ(layer.density, 255u);
  }
  EXPECT_EQ(CountSwitchLayers(&table, -1, 0), 0);
  EXPECT_FALSE(InitSwitchTable(nullptr));
}

TEST_F(SwitchingTest, PageRestartsTheNoiseOfEveryDiffusedPlane) {
  PlaneLineSet lines{};
  lines.lineLength = 16;
  LineRandomState random{};
  ErrorDiffusionPlane plane{};
  plane.rows = CreateErrorRows(&lines, &random, 3, pool_);
  ASSERT_NE(plane.rows, nullptr);
  plane.lastLine = 41;
  const std::vector<int32_t> line0(plane.rows->row[0], plane.rows->row[0] + plane.rows->cells);
  // Seeds the row for another line. Without this step the comparison below would pass even if the
  // page reset did nothing.
  SeedErrorRow(*plane.rows, &random, 42);
  stage_.method[1] = HalftoneMethod::Diffusion;
  stage_.diffusion[1] = &plane;
  HalftoneStageHolder holder{kHalftoneHolderKind, &stage_, 1, 8};
  ASSERT_TRUE(ResetPlaneNoiseForPage(&holder, &random));
  EXPECT_EQ(std::vector<int32_t>(plane.rows->row[0], plane.rows->row[0] + plane.rows->cells),
            line0);
  // Only the noise goes back to its first state; the plane's line counter is left to others.
  EXPECT_EQ(plane.lastLine, 41);
  EXPECT_FALSE(ResetPlaneNoiseForPage(nullptr, &random));
}

}  // namespace
}  // namespace zav

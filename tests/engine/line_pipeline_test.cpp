/*
 * Builds line pipelines from hand-filled formats, option words and ink-set records, then checks
 * what they hold and which inputs yield null. Each test gets its own memory pool from the standard
 * host callbacks; ink sets and pipelines are built in it and go when it is destroyed. A test first
 * changes the fixture's members and then calls Build, which passes them on by address. The width
 * and plane-flag tests call their functions directly, without a pipeline.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/options.h"
#include "core/pool.h"
#include "engine/line_pipeline.h"
#include "halftone/stage.h"
#include "host/callbacks.h"

namespace zav {
namespace {

// GoogleTest creates a new fixture object for each test, so formats and options changed in one
// test are back at their initial values in the next.
class LinePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks_ = host::StandardCallbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    for (uint32_t& w : options_.words) w = 0;
    options_[OptionWord::FillMode] = static_cast<uint32_t>(-1);
    // The cast gives 0xFFFFFFFF, one of the words that leave merging off, as the merge test below
    // checks.
    options_[OptionWord::PlaneLineMerge] = static_cast<uint32_t>(-1);
    record_.colourGamma = -1;
  }
  void TearDown() override {
    DestroyPool(pool_);
    ResetLastError();
  }
  const InkSetRecord* Inks(uint32_t inkSet) {
    return BuildInkSetRecord(inkSet, kOutputModeOneBit, 0, pool_);
  }
  LinePipeline* Build(uint32_t inkSet = 1) {
    // The output format and the ink-set record must name the same ink set, so both are set from
    // the one argument.
    output_.inkSet = inkSet;
    return BuildLinePipeline(&input_, &output_, &record_, &options_, Inks(inkSet), pool_);
  }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  SeparationOptions options_{};
  InputFormat input_{3, 1, 3, 1, 100};
  OutputFormat output_{1, 0, 0, 0, 3, 600, 600, 1, 0, 1, 0};
  ParameterRecord record_{};
};

TEST(OutputWidth, FollowsTheScaleCode) {
  // Half of an odd width rounds up: 5 pixels become 3, not 2.
  EXPECT_EQ(OutputWidth(5, 0x20001), 3u);
  EXPECT_EQ(OutputWidth(100, 4), 400u);
  EXPECT_EQ(OutputWidth(7, 1), 7u);
  // In 32 bits the product would wrap to 0xFFFFFFF8.
  EXPECT_EQ(OutputWidth(0xFFFFFFFF, 8), 0x7FFFFFFF8u) << "worked in 64 bits";
}

TEST_F(LinePipelineTest, TableVariantsMarkPlanesForThePlaneCopiesToZero) {
  const InkSetRecord* withInk10 = Inks(7);  // ink 10 at order index 6 of 7
  const InkSetRecord* without = Inks(1);
  const struct {
    uint32_t variant, inputCode;
    const InkSetRecord* inks;
    bool result;
    // Entries not listed are zero, so the loop also checks that planes beyond the set's inks, and
    // the planes of refused variants, stay unmarked.
    uint32_t flags[7];
  } cases[] = {
      {2, 104, withInk10, true, {0, 0, 0, 0, 0, 0, 1}},
      {2, 104, without, true, {0, 0, 0, 0}},
      {4, 104, withInk10, true, {1, 1, 1, 1, 1, 1, 0}},
      {4, 104, without, true, {1, 1, 1, 1}},
      {3, 104, withInk10, false, {}},
      {3, 3, withInk10, true, {}},
      {1, 4, without, true, {}},
      {5, 101, without, false, {}},
      {9, 104, withInk10, true, {}},
  };
  for (const auto& c : cases) {
    // Cleared for every case, so a mark left by the previous one cannot pass for a result.
    uint32_t flags[kMaxPlanes] = {};
    EXPECT_EQ(SetPlaneFlagsByMode(c.variant, flags, c.inputCode, c.inks), c.result) << c.variant;
    for (int p = 0; p < 7; ++p)
      EXPECT_EQ(flags[p], c.flags[p]) << "variant " << c.variant << ", plane " << p;
  }
}

TEST_F(LinePipelineTest, HoldsAPlaneLineForEveryInkOfTheOutputWidth) {
  output_.scaleCode = 4;
  LinePipeline* pipeline = Build(3);
  ASSERT_NE(pipeline, nullptr) << LastErrorCode();
  ASSERT_NE(pipeline->planeLines, nullptr);
  EXPECT_EQ(pipeline->planeLines->planeCount, 6);
  // The input width of 100 times scale 4 gives 400, and the line is 8 longer than that.
  EXPECT_EQ(pipeline->planeLines->lineLength, 408);
  EXPECT_NE(pipeline->planeLines->attributeLines, nullptr);
  EXPECT_EQ(pipeline->planeLines->blankPlane, -1);
  EXPECT_NE(pipeline->randomState, nullptr);
  ASSERT_NE(pipeline->halftoneHolder, nullptr);
  EXPECT_TRUE(StageNeedsColorTable(pipeline));
  EXPECT_EQ(GetStageGridPoints(pipeline), 64u);
}

TEST_F(LinePipelineTest, KeepsTheMergeOptionOnlyForZeroOrOne) {
  // Only the word 1 turns merging on; 2 counts as off, so the test is not simply for nonzero.
  const struct { uint32_t word, merge; } cases[] = {{0xFFFFFFFF, 0}, {0, 0}, {1, 1}, {2, 0}};
  for (const auto& c : cases) {
    options_[OptionWord::PlaneLineMerge] = c.word;
    LinePipeline* pipeline = Build();
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->planeLines->mergeThroughCurves, c.merge) << c.word;
  }
}

TEST_F(LinePipelineTest, RefusesWhatItCannotBuild) {
  input_.maxWidth = 0;
  EXPECT_EQ(Build(), nullptr) << "no width";
  // With the width valid again, the next refusal comes from the variant: 3 is refused for input
  // code 104 but taken for code 3, as in the variant table above.
  input_.maxWidth = 100;
  input_.inputCode = 104;
  record_.tableVariant0 = 3;
  EXPECT_EQ(Build(), nullptr) << "a variant that only separating input takes";
  EXPECT_EQ(BuildLinePipeline(nullptr, &output_, &record_, &options_, Inks(1), pool_), nullptr);
  EXPECT_EQ(BuildLinePipeline(&input_, &output_, &record_, &options_, nullptr, pool_), nullptr);
}

TEST_F(LinePipelineTest, PlaneCopiesNeedNoColourTable) {
  // Code 104 brings in ready-made planes, so there is no colour to separate, and the grid size is
  // 0 instead of the 64 seen with code 3.
  input_.inputCode = 104;
  LinePipeline* pipeline = Build();
  ASSERT_NE(pipeline, nullptr);
  EXPECT_FALSE(StageNeedsColorTable(pipeline));
  EXPECT_EQ(GetStageGridPoints(pipeline), 0u);
  EXPECT_FALSE(StageNeedsColorTable(nullptr));
}

}  // namespace
}  // namespace zav

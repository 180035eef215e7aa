/*
 * Checks how a colour stage is chosen, refused, filled in and given its tables. The tests set
 * formats and options in the fixture, create a stage from them and cast its implementation to the
 * context type that belongs to its kind. Kernel rows are tested apart from stages, with dummy
 * functions told apart by address. Creation has to come before AttachColorTables, since a new
 * context has no table sets.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "colour/colour_stage.h"
#include "colour/plane_copy.h"
#include "colour/separation_context.h"
#include "colour_fixture.h"

namespace zav {
namespace {

using ColourStage = testing::ColourTest;

// Document type 7 turns input code 3 into grey levels and code 106 into a dense plane copy. Tags
// 3, 4 and 17 name the table each kind needs; plane copies have tag 0 and no grid points.
TEST_F(ColourStage, TheKindFollowsTheInputCodeAndTheDocumentType) {
  const struct {
    uint32_t inputCode, inkSet, docType;
    ColorStageKind kind;
    uint32_t tag, samples, gridPoints;
  } cases[] = {
      {3, 3, 0, ColorStageKind::ThreeChannel, 3, 1, 64},
      {4, 3, 2, ColorStageKind::FourChannel, 4, 1, 32},
      {3, 3, 7, ColorStageKind::GreyLevel, 17, 1, 256},
      {106, 3, 0, ColorStageKind::PlaneCopy, 0, 1, 0},
      {101, 0, 0, ColorStageKind::PlaneCopy, 0, 1, 0},
      {106, 3, 7, ColorStageKind::PlaneCopyDense, 0, 1, 0},
  };
  for (const auto& c : cases) {
    const ColorStage* stage = Stage(c.inputCode, c.inkSet, 1, c.docType);
    ASSERT_NE(stage, nullptr) << c.inputCode << " / " << c.docType;
    EXPECT_EQ(stage->kind, static_cast<uint32_t>(c.kind)) << c.inputCode << " / " << c.docType;
    EXPECT_EQ(ColorTableTagForStage(stage), c.tag);
    EXPECT_EQ(StageSampleBytes(stage), c.samples);
    EXPECT_EQ(StageGridPoints(stage), c.gridPoints);
  }
  // Set before Stage is called, which leaves the sample size alone.
  input_.bytesPerSample = 2;
  EXPECT_EQ(StageSampleBytes(Stage(106, 3)), 2u) << "plane copies keep the sample size";
}

// Strides and widths are unsigned fields judged as signed numbers, so 0xFFFFFFFF counts as -1. The
// last four cases are refused too, but leave the error code at 0.
TEST_F(ColourStage, RefusedFormatsRecordTheirCause) {
  const struct {
    const char* why;
    InputFormat input;
    uint32_t scale, docType, inkSet;
    uint32_t code;
  } cases[] = {
      {"three-byte samples", {3, 3, 1, 0, 64}, 1, 0, 3, 9001},
      {"negative stride", {3, 1, 0xFFFFFFFF, 0, 64}, 1, 0, 3, 9001},
      {"negative width", {3, 1, 1, 0, 0x80000000}, 1, 0, 3, 9001},
      {"scale 3", {3, 1, 1, 0, 64}, 3, 0, 3, 9011},
      {"scale 0", {3, 1, 1, 0, 64}, 0, 0, 3, 9011},
      {"four channels as grey levels", {4, 1, 1, 0, 64}, 1, 7, 3, 9002},
      {"input code 5", {5, 1, 1, 0, 64}, 1, 0, 3, 9002},
      {"six channels for four planes", {106, 1, 1, 0, 64}, 1, 0, 1, 9003},
      {"halved grey levels", {3, 1, 1, 0, 64}, 0x20001, 7, 3, 0},
      {"nine dense planes", {109, 1, 1, 0, 64}, 1, 7, 40, 0},
      {"halved plane copies", {106, 1, 1, 0, 64}, 0x20001, 0, 3, 0},
      {"three planes of four channels", {4, 1, 1, 0, 64}, 1, 0, 2, 0},
  };
  for (const auto& c : cases) {
    // Without this, the cases that expect 0 would see the code of an earlier refusal.
    ResetLastError();
    input_ = c.input;
    output_.scaleCode = c.scale;
    output_.docType = c.docType;
    EXPECT_EQ(CreateColorStage(&input_, &output_, &options_, Inks(c.inkSet), pool_), nullptr)
        << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(ColourStage, TheLowInkOptionNeedsAThresholdOfOneTo255) {
  const struct {
    uint32_t word;
    bool on;
  } cases[] = {{0, false}, {256, false}, {0xFFFFFFFF, false}, {1, true}, {255, true}};
  for (const auto& c : cases) {
    // Only entry 17 is ever set, so the check can't be looking at the first threshold alone.
    options_.At(OptionWord::LowInkThresholds, 17) = c.word;
    EXPECT_EQ(LowInkOptionOn(options_), c.on) << c.word;
  }
}

TEST_F(ColourStage, OnePlaneSeparatesOnlyWithoutLowInk) {
  const ColorStage* plain = Stage(3, 0);
  ASSERT_NE(plain, nullptr);
  const auto* context = static_cast<const SeparationContext*>(plain->implementation);
  EXPECT_NE(context->firstPair[0], nullptr);
  EXPECT_NE(context->secondPair[0], nullptr);
  // The formats stay as they were; this one threshold is what turns an accepted stage into a
  // refused one.
  options_.At(OptionWord::LowInkThresholds, 0) = 40;
  EXPECT_EQ(Stage(3, 0), nullptr);
}

TEST_F(ColourStage, TheFillOptionTakesTheFillPlaneFromTheInkSet) {
  options_[OptionWord::FillMode] = 1;
  options_[OptionWord::FillFlags] = 1;
  // Non-zero at the fill plane's own index, so that the clearing below can be seen.
  options_.At(OptionWord::FillWeights, 8) = 77;
  options_.At(OptionWord::FillCaps, 8) = 88;
  const ColorStage* stage = Stage(3, 20);  // ink 16 at order index 8
  ASSERT_NE(stage, nullptr);
  const auto* context = static_cast<const SeparationContext*>(stage->implementation);
  EXPECT_EQ(context->firstPair[0], nullptr);
  EXPECT_NE(context->fillPair[0], nullptr);
  // Creating the stage writes back into the caller's options: the fill plane is stored, and its
  // weight and cap are cleared. The context holds the cleared weight as well.
  EXPECT_EQ(options_[OptionWord::FillPlane], 8u);
  EXPECT_EQ(options_.At(OptionWord::FillWeights, 8), 0u);
  EXPECT_EQ(options_.At(OptionWord::FillCaps, 8), 0u);
  EXPECT_EQ(context->fill.fillPlane, 8);
  EXPECT_EQ(context->fill.inkWeight[8], 0u);
  EXPECT_EQ(context->fill.fillMode, 1);
  // The fill option is still on, and this ink set can't supply a fill plane.
  EXPECT_EQ(Stage(3, 3), nullptr) << "no ink 16";
}

TEST_F(ColourStage, TheContextCopiesTheFormats) {
  // Distinct values, so that two swapped fields would show. The stage is created directly because
  // Stage would overwrite the input code and the scale.
  input_ = {4, 2, 3, 5, 99};
  options_[OptionWord::BlackWhiteEdges] = 3;
  output_.scaleCode = 4;
  const ColorStage* stage = CreateColorStage(&input_, &output_, &options_, Inks(3), pool_);
  ASSERT_NE(stage, nullptr);
  const auto& c = *static_cast<const SeparationContext*>(stage->implementation);
  EXPECT_EQ(c.bytesPerSample, 2u);
  EXPECT_EQ(c.pixelStride, 3u);
  EXPECT_EQ(c.attributeStride, 5u);
  EXPECT_EQ(c.maxWidth, 99u);
  EXPECT_EQ(c.scaleCode, 4u);
  EXPECT_EQ(c.edgeOption, 3u);
  EXPECT_EQ(c.tableSets[0], nullptr);
}

// ---- Kernel rows -----------------------------------------------------------------------------

template <int N>
void Kernel(const SeparationTableSet* const*, const void*, PlaneLineSet*, uint32_t, uint32_t,
            uint32_t, uint32_t, const uint8_t* const*, const uint8_t* const*, uint32_t, int32_t,
            int32_t) {}

// The middle slot is the Block member and the last one the Halve member. The number in Kernel
// serves only to tell which slot was picked, and the end marker closes the search.
constexpr SeparationKernelRow kRows[] = {
    {4, {Kernel<1>, Kernel<2>, Kernel<3>}},
    {5, {Kernel<4>, nullptr, Kernel<6>}},
    {kEndOfKernelTable, {nullptr, nullptr, nullptr}},
};

TEST(KernelRows, TheScaleCodePicksTheSlots) {
  // Scale 1 uses the middle slot for both entries of the pair. Scales 2 and 8 take the first slot
  // for a single line, and 0x20001 takes the last slot for both.
  const struct {
    uint32_t scale;
    SeparateLineFn twoLines, oneLine;
  } cases[] = {{1, Kernel<2>, Kernel<2>},
               {2, Kernel<2>, Kernel<1>},
               {8, Kernel<2>, Kernel<1>},
               {0x20001, Kernel<3>, Kernel<3>}};
  for (const auto& c : cases) {
    KernelPair pair;
    ASSERT_TRUE(FindKernelRow(pair, 4, c.scale, kRows)) << c.scale;
    EXPECT_EQ(pair[0], c.twoLines) << c.scale;
    EXPECT_EQ(pair[1], c.oneLine) << c.scale;
  }
}

TEST(KernelRows, AMissingRowOrSlotFails) {
  KernelPair pair;
  EXPECT_FALSE(FindKernelRow(pair, 6, 2, kRows));
  EXPECT_EQ(pair[0], nullptr);
  // Row 5 exists and its first slot is filled, but scale 2 also needs the middle one. The halving
  // scale reads just the last slot, so the same row works for it.
  EXPECT_FALSE(FindKernelRow(pair, 5, 2, kRows)) << "no Block member";
  EXPECT_TRUE(FindKernelRow(pair, 5, 0x20001, kRows)) << "the Halve member is there";
}

// ---- Binding tables --------------------------------------------------------------------------

TEST_F(ColourStage, ASecondTableOfAnotherKindBindsThePrimaryTwice) {
  ColorStage* stage = Stage(3, 3);
  ASSERT_NE(stage, nullptr);
  SeparationTableSet primary{}, secondary{};
  LevelTable levels{};
  const ConverterHandle first{&primary, 3}, second{&secondary, 3}, other{&levels, 17};
  // A reference to the live context, so each check sees what the latest attach call bound.
  const auto& c = *static_cast<const SeparationContext*>(stage->implementation);
  ASSERT_EQ(AttachColorTables(stage, &first, &other, nullptr), 0u);
  EXPECT_EQ(c.tableSets[0], &primary);
  EXPECT_EQ(c.tableSets[1], &primary);
  ASSERT_EQ(AttachColorTables(stage, &first, &second, nullptr), 0u);
  EXPECT_EQ(c.tableSets[1], &secondary);
  // The fallback works one way: a usable second table doesn't stand in for a primary of the wrong
  // tag or a null one.
  EXPECT_EQ(AttachColorTables(stage, &other, &second, nullptr), 1u) << "no table set of tag 3";
  EXPECT_EQ(AttachColorTables(stage, nullptr, &second, nullptr), 1u);
}

TEST_F(ColourStage, GreyLevelsBindLevelTablesAndPlaneCopiesNothing) {
  ColorStage* grey = Stage(3, 3, 1, 7);
  ASSERT_NE(grey, nullptr);
  LevelTable levels{};
  SeparationTableSet set{};
  const ConverterHandle level{&levels, 17}, separation{&set, 3};
  // A primary of the wrong tag is no error here, unlike in a three-channel stage: the call returns
  // 0 and leaves the pointer null.
  EXPECT_EQ(AttachColorTables(grey, &separation, nullptr, nullptr), 0u) << "binds nothing";
  EXPECT_EQ(static_cast<GreyLevelContext*>(grey->implementation)->primary, nullptr);
  EXPECT_EQ(AttachColorTables(grey, &level, &separation, nullptr), 0u);
  EXPECT_EQ(static_cast<GreyLevelContext*>(grey->implementation)->primary, &levels);
  // The second handle has the wrong tag, so the primary level table is bound twice.
  EXPECT_EQ(static_cast<GreyLevelContext*>(grey->implementation)->secondary, &levels);
  EXPECT_EQ(AttachColorTables(Stage(106, 3), nullptr, nullptr, nullptr), 0u);
  ColorStage reserved{3, nullptr};
  EXPECT_EQ(AttachColorTables(&reserved, &separation, nullptr, nullptr), 1u);
  EXPECT_EQ(AttachColorTables(nullptr, &separation, nullptr, nullptr), 1u);
}

TEST_F(ColourStage, AReservedKindRunsNothing) {
  ColorStage reserved{static_cast<uint32_t>(ColorStageKind::Reserved), nullptr};
  LineRandomState random{};
  const BandInput in{nullptr, nullptr, 1, 0, 1, 0};
  // The implementation and output are null, so the call has to return 1 before it uses either.
  EXPECT_EQ(RunColorStage(&reserved, nullptr, &random, in), 1u);
  EXPECT_EQ(RunColorStage(nullptr, nullptr, &random, in), 1u);
  EXPECT_EQ(ColorTableTagForStage(&reserved), 0u);
  EXPECT_EQ(StageSampleBytes(&reserved), 0u);
}

}  // namespace
}  // namespace zav

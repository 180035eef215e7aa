/*
 * Assembles the objects that turn an instance's input lines into plane lines and halftone them.
 * BuildLinePipeline works in a fixed chain: the variant's input check and plane flags come first,
 * then the colour stage, whose kind and sample size shape the halftone holder and the plane line
 * set made after it. The two small functions at the end answer questions about the table of a
 * finished pipeline's colour stage.
 */
#include "engine/line_pipeline.h"

#include "core/ink_sets.h"
#include "halftone/stage.h"

namespace zav {
namespace {

constexpr uint8_t kBlankInkId = 10;

}  // namespace

// The flags cover the planes in the ink set's order, up to kMaxPlanes; later entries keep what the
// caller put there, so the caller clears the array first. With four planes and ink 10 at index 3,
// variant 2 gives 0,0,0,1 and variant 4 gives 1,1,1,0. Any other variant clears the flags, even
// when the result is false.
bool SetPlaneFlagsByMode(uint32_t variant, uint32_t zeroPlane[kMaxPlanes], uint32_t inputCode,
                         const InkSetRecord* inkSet) {
  const int32_t k = FindOrderIndexOfInk(inkSet, kBlankInkId);
  const int32_t count = inkSet ? inkSet->OrderCount() : 0;
  const bool separating =
      inputCode == ZAV_INPUT_THREE_CHANNEL || inputCode == ZAV_INPUT_FOUR_CHANNEL;
  bool result = true;
  switch (variant) {
    case 1:
    case 3:
    case 5:
      result = separating;
      break;
    default:
      break;
  }
  for (int32_t p = 0; p < count && p < kMaxPlanes; ++p) {
    uint32_t flag = 0;
    if (variant == static_cast<uint32_t>(TableVariant::WithoutInk10)) flag = p == k;
    if (variant == static_cast<uint32_t>(TableVariant::OnlyInk10)) flag = p != k;
    zeroPlane[p] = flag;
  }
  return result;
}

// Rounds up, so that a partly covered last pixel still gets room: at a ratio of 1/2, 1025 input
// pixels give (1025 + 1) / 2 = 513. A divisor of 0 makes the scale code itself the factor.
uint64_t OutputWidth(uint32_t maxWidth, uint32_t scaleCode) {
  const uint64_t d = ScaleDivisor(scaleCode);
  const uint64_t n = ScaleNumerator(scaleCode);
  return d != 0 ? (uint64_t{maxWidth} * n + d - 1) / d : uint64_t{maxWidth} * scaleCode;
}

LinePipeline* BuildLinePipeline(const InputFormat* input, const OutputFormat* output,
                                const ParameterRecord* record, SeparationOptions* options,
                                const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!input || !output || !inkSet) return nullptr;
  uint32_t zeroPlane[kMaxPlanes] = {};
  const uint32_t variant = record ? static_cast<uint32_t>(record->tableVariant0) : 0;
  if (!SetPlaneFlagsByMode(variant, zeroPlane, input->inputCode, inkSet)) return nullptr;
  const int32_t blankPlane = FindOrderIndexOfInk(inkSet, kBlankInkId);

  ColorStage* stage = CreateColorStage(input, output, options, inkSet, pool);
  if (!stage) return nullptr;
  const uint32_t sampleBytes = StageSampleBytes(stage);
  if (sampleBytes == 0) return nullptr;

  // An output width beyond the i32 range cannot be laid out; the plane line set refuses it.
  const uint64_t wide = OutputWidth(input->maxWidth, output->scaleCode);
  const int32_t width = wide > uint64_t(INT32_MAX) ? -1 : static_cast<int32_t>(wide);
  HalftoneStageHolder* holder =
      CreateHalftoneStageHolder(output, record, stage->kind, width, sampleBytes, inkSet, pool);
  if (!holder) return nullptr;

  const int32_t planes = inkSet->PlaneCount();
  if (planes < 1) return nullptr;
  // Read as signed, so a stride of 0x80000000 or more counts as no attributes, just as 0 does.
  const int32_t attributes = static_cast<int32_t>(input->attributeStride) > 0 ? 1 : 0;
  PlaneLineSet* lines = CreatePlaneLineSet(planes, width, static_cast<int32_t>(sampleBytes),
                                           attributes, zeroPlane, blankPlane, pool);
  if (!lines) return nullptr;
  // Creation leaves the merge word at -1, so the instance averages; 0 and 1 apply as they are.
  const uint32_t merge = options ? (*options)[OptionWord::PlaneLineMerge] : 0;
  if (merge <= 1) lines->mergeThroughCurves = merge;

  LineRandomState* random = New<LineRandomState>(pool);
  if (!random) return nullptr;
  LinePipeline* pipeline = New<LinePipeline>(pool);
  if (!pipeline) return nullptr;
  *pipeline = {random, lines, stage, holder};
  return pipeline;
}

bool StageNeedsColorTable(const LinePipeline* pipeline) {
  if (!pipeline || !pipeline->colorStage) return false;
  return ColorTableTagForStage(pipeline->colorStage) != 0;
}

uint32_t GetStageGridPoints(const LinePipeline* pipeline) {
  return pipeline ? StageGridPoints(pipeline->colorStage) : 0;
}

}  // namespace zav

/*
 * Builds a colour stage and then dispatches on its kind. Creation checks the formats, derives the
 * kind from the input code and document type, and stores it beside an untyped implementation
 * pointer. Later calls cast that pointer according to the stored kind, so the two must not be
 * changed apart. Tables are bound after creation and before the first band step: AttachColorTables
 * puts them into the context that RunColorStage hands to the kind's line runner. The query
 * functions answer from the kind and give 0 for a null stage.
 */
#include "colour/colour_stage.h"

#include "colour/plane_copy.h"
#include "colour/separation_context.h"
#include "core/ink_sets.h"
#include "core/last_error.h"

namespace zav {
namespace {

// The one-plane code stands apart from the range, so the codes between them, 102 and 103, are
// refused.
constexpr bool IsPlaneCopyCode(uint32_t code) {
  return code == ZAV_INPUT_ONE_PLANE ||
         (code >= ZAV_INPUT_PLANES_FIRST && code <= ZAV_INPUT_PLANES_LAST);
}

// The half scale is a code of its own rather than a multiplier, and it lies above the whole
// scales; kernel selection tells it from them by that size.
constexpr bool IsScaleCode(uint32_t code) {
  return code == ZAV_SCALE_1 || code == ZAV_SCALE_2 || code == ZAV_SCALE_4 || code == ZAV_SCALE_8 ||
         code == kHalfScaleCode;
}

// The document type decides what input code 3 means: GreyLevel under the grey type, ThreeChannel
// otherwise. Four-channel input has no grey form and yields None there.
ColorStageKind KindFor(uint32_t inputCode, uint32_t docType) {
  if (docType == kGreyLevelDocType) {
    if (IsPlaneCopyCode(inputCode)) return ColorStageKind::PlaneCopyDense;
    if (inputCode == ZAV_INPUT_THREE_CHANNEL) return ColorStageKind::GreyLevel;
    return ColorStageKind::None;
  }
  if (inputCode == ZAV_INPUT_THREE_CHANNEL) return ColorStageKind::ThreeChannel;
  if (inputCode == ZAV_INPUT_FOUR_CHANNEL) return ColorStageKind::FourChannel;
  if (IsPlaneCopyCode(inputCode)) return ColorStageKind::PlaneCopy;
  return ColorStageKind::None;
}

// The concrete type behind the returned pointer follows from kind alone: a SeparationContext,
// GreyLevelContext or PlaneCopyContext. A new kind needs a matching cast wherever the stage is
// used.
void* BuildImplementation(ColorStageKind kind, const InputFormat& input, uint32_t scaleCode,
                          SeparationOptions* options, const InkSetRecord* inkSet,
                          MemoryPool* pool) {
  switch (kind) {
    case ColorStageKind::ThreeChannel:
      return SelectSeparationKernels(3, &input, options, scaleCode, inkSet, pool);
    case ColorStageKind::FourChannel:
      return SelectSeparationKernels(4, &input, options, scaleCode, inkSet, pool);
    case ColorStageKind::GreyLevel:
      return CreateGreyLevelContext(&input, scaleCode, inkSet, pool);
    case ColorStageKind::PlaneCopy:
    case ColorStageKind::PlaneCopyDense: {
      const PlaneTable table =
          kind == ColorStageKind::PlaneCopy ? PlaneTable::PlaneCopy : PlaneTable::Dense;
      PlaneCopyContext* context =
          SelectPlaneKernel(static_cast<uint32_t>(table), &input, scaleCode, inkSet, pool);
      if (!context) return nullptr;
      // KindFor admits only codes from 101 up for these kinds, so the subtraction cannot wrap.
      // Code 106 gives 6 channels: an ink set of 4 planes still finds a kernel row in the
      // PlaneCopy table, and it is this comparison that refuses it.
      const uint32_t channels = input.inputCode - 100;
      if (context->planeCount != channels) return Fail(ColorStageError::PlaneCopyPlanes);
      return context;
    }
    default:
      return nullptr;
  }
}

ColorStageKind KindOf(const ColorStage* stage) { return static_cast<ColorStageKind>(stage->kind); }

// The separating kinds and the converter tag each binds.
ConverterTag SeparationTagOf(ColorStageKind kind) {
  // Any kind but ThreeChannel maps to FourInputs, so callers must pass a separating kind.
  return kind == ColorStageKind::ThreeChannel ? ConverterTag::ThreeInputs
                                              : ConverterTag::FourInputs;
}

// Checks come before the first write, so a refused binding leaves the context's earlier tables as
// they were. The context keeps bare pointers: the bound objects must outlive the band steps that
// use them.
bool AttachTableSets(SeparationContext* context, ConverterTag tag, const ConverterHandle* first,
                     const ConverterHandle* second, const DirectInkTable* directTable) {
  if (!context) return false;
  const uint32_t needed = static_cast<uint32_t>(tag);
  if (!first || first->tag != needed || !first->object) return false;
  // The handle's object is untyped; the tag comparison above is what justifies this cast.
  const auto* primary = static_cast<const SeparationTableSet*>(first->object);
  const bool secondFits = second && second->tag == needed && second->object;
  context->tableSets[0] = primary;
  // Kernels receive both slots, so a second handle that is null, empty or of another tag is
  // replaced by the first set instead of leaving a null.
  context->tableSets[1] =
      secondFits ? static_cast<const SeparationTableSet*>(second->object) : primary;
  // May be null. The line runner takes the second kernel pair only when this table is bound and
  // the input has an attribute stride.
  context->directTable = directTable;
  return true;
}

// Without a first level table nothing is bound and the second handle is not looked at;
// AttachColorTables still returns true. With only a first table, both pointers refer to it.
void AttachLevelTables(GreyLevelContext* context, const ConverterHandle* first,
                       const ConverterHandle* second) {
  if (!context) return;
  const LevelTable* primary = first ? first->Levels() : nullptr;
  if (!primary) return;
  const LevelTable* other = second ? second->Levels() : nullptr;
  context->primary = primary;
  context->secondary = other ? other : primary;
}

}  // namespace

ColorStage* CreateColorStage(const InputFormat* input, const OutputFormat* output,
                             SeparationOptions* options, const InkSetRecord* inkSet,
                             MemoryPool* pool) {
  if (!input || !output || !inkSet) return nullptr;
  // The format words are unsigned, so a negative value shows as a set top bit: 0xFFFFFFFF reads as
  // -1 and is refused.
  const auto negative = [](uint32_t word) { return static_cast<int32_t>(word) < 0; };
  if (negative(input->pixelStride) || negative(input->attributeStride) ||
      negative(input->maxWidth) || (input->bytesPerSample != 1 && input->bytesPerSample != 2)) {
    return Fail(ColorStageError::InputFormat);
  }
  // The kernel lookups only compare a scale code with the whole-scale limit and test its parity,
  // so a 3 would pass them; this check keeps it out.
  if (!IsScaleCode(output->scaleCode)) return Fail(ColorStageError::ScaleCode);
  const ColorStageKind kind = KindFor(input->inputCode, output->docType);
  if (kind == ColorStageKind::None) return Fail(ColorStageError::InputForDocType);
  ColorStage* stage = New<ColorStage>(pool);
  if (!stage) return nullptr;
  stage->kind = static_cast<uint32_t>(kind);
  stage->implementation =
      BuildImplementation(kind, *input, output->scaleCode, options, inkSet, pool);
  // A stage is handed out only with an implementation, so callers do not see a half-built one.
  return stage->implementation ? stage : nullptr;
}

bool AttachColorTables(ColorStage* stage, const ConverterHandle* first,
                       const ConverterHandle* second, const DirectInkTable* directTable) {
  if (!stage) return false;
  switch (const ColorStageKind kind = KindOf(stage)) {
    case ColorStageKind::ThreeChannel:
    case ColorStageKind::FourChannel:
      return AttachTableSets(static_cast<SeparationContext*>(stage->implementation),
                             SeparationTagOf(kind), first, second, directTable);
    case ColorStageKind::GreyLevel:
      AttachLevelTables(static_cast<GreyLevelContext*>(stage->implementation), first, second);
      return true;
    case ColorStageKind::PlaneCopy:
    case ColorStageKind::PlaneCopyDense:
      // Plane copies use no colour table; handles passed for them are ignored.
      return true;
    default:
      return false;
  }
}

// The implementation is not checked here because each runner refuses a null context itself.
bool RunColorStage(ColorStage* stage, PlaneLineSet* lineSet, LineRandomState* random,
                   const BandInput& input) {
  if (!stage) return false;
  void* implementation = stage->implementation;
  switch (KindOf(stage)) {
    case ColorStageKind::ThreeChannel:
      return SeparateLineThreeChannel(static_cast<SeparationContext*>(implementation), lineSet,
                                      random, input);
    case ColorStageKind::FourChannel:
      return SeparateLineFourChannel(static_cast<SeparationContext*>(implementation), lineSet,
                                     random, input);
    case ColorStageKind::GreyLevel:
      return SeparateLineGreyLevel(static_cast<GreyLevelContext*>(implementation), lineSet, random,
                                   input);
    case ColorStageKind::PlaneCopy:
    case ColorStageKind::PlaneCopyDense:
      return SeparateLinePlaneCopy(static_cast<PlaneCopyContext*>(implementation), lineSet, random,
                                   input);
    default:
      return false;
  }
}

// The separating tags match those AttachTableSets demands, so a handle made with the returned tag
// passes its tag check.
uint32_t ColorTableTagForStage(const ColorStage* stage) {
  if (!stage) return 0;
  switch (KindOf(stage)) {
    case ColorStageKind::ThreeChannel:
      return static_cast<uint32_t>(ConverterTag::ThreeInputs);
    case ColorStageKind::FourChannel:
      return static_cast<uint32_t>(ConverterTag::FourInputs);
    case ColorStageKind::GreyLevel:
      return static_cast<uint32_t>(ConverterTag::LevelTable);
    default:
      return 0;
  }
}

uint32_t StageSampleBytes(const ColorStage* stage) {
  if (!stage) return 0;
  switch (KindOf(stage)) {
    case ColorStageKind::ThreeChannel:
    case ColorStageKind::FourChannel:
    case ColorStageKind::GreyLevel:
      // These kinds count as 8-bit whatever the input size; the grey writer, for one, keeps only
      // the high byte of 16-bit samples. Plane copies below keep the input's size.
      return 1;
    case ColorStageKind::PlaneCopy:
    case ColorStageKind::PlaneCopyDense: {
      const auto* context = static_cast<const PlaneCopyContext*>(stage->implementation);
      return context ? context->format.bytesPerSample : 0;
    }
    default:
      return 0;
  }
}

uint32_t StageGridPoints(const ColorStage* stage) {
  if (!stage) return 0;
  switch (KindOf(stage)) {
    case ColorStageKind::ThreeChannel:
      return stage->implementation ? kThreeInputGridPoints : 0;
    case ColorStageKind::FourChannel:
      return stage->implementation ? kFourInputGridPoints : 0;
    case ColorStageKind::GreyLevel:
      return kLevelTablePoints;
    default:
      return 0;
  }
}

}  // namespace zav

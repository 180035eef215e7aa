#include "colour/colour_stage.h"
#include "colour/separation_context.h"

namespace zav {
namespace {

constexpr int kMaxChannels = 4;

// Without an attribute plane every pixel reads this byte (the stride is then 0).
constexpr uint8_t kNoAttribute = 0;

// The seed of a step: lines are seeded in pairs, first line / 2 truncating toward zero.
uint32_t StepSeed(LineRandomState* random, int32_t firstLine) {
  return SeedLineRandom(random, static_cast<uint32_t>(firstLine / 2));
}

bool SeparateLine(int channels, SeparationContext* context, PlaneLineSet* lineSet,
                  LineRandomState* random, const BandInput& in) {
  if (!context || !lineSet || !random) return false;
  if (!FitsMaxWidth(in, context->maxWidth)) return false;
  if (context->scaleCode == kHalfScaleCode && (in.width % 2 != 0 || in.firstPixel % 2 != 0)) {
    return false;
  }
  const uint32_t attributeStride = context->attributeStride;
  const uint8_t* attributes[2];
  if (!FrameStepAttributes(in, attributeStride, attributes)) return false;
  if (!StepRowsPresent(in, channels)) return false;
  const uint8_t* frame[2 * kMaxChannels];
  FrameStepRows(in, channels, frame);
  // Without an attribute plane every pixel reads one zero byte.
  if (attributeStride == 0) attributes[0] = attributes[1] = &kNoAttribute;
  lineSet->singleLine = SingleLine(frame, channels, attributes);
  const uint32_t seed = StepSeed(random, in.firstLine);

  const bool direct = attributeStride != 0 && context->directTable;
  const KernelPair& pair = direct ? context->secondPair : context->firstPair;
  SeparateLineFn kernel = pair[lineSet->singleLine];
  const void* aux = context->directTable;
  if (!kernel) {  // the fill option leaves the first pair empty
    kernel = context->fillPair[lineSet->singleLine];
    aux = &context->fill;
  }
  if (!kernel) return false;
  kernel(context->tableSets, aux, lineSet, seed, context->pixelStride, context->bytesPerSample,
         context->scaleCode, frame, attributes, attributeStride, in.firstPixel, EndPixel(in));
  return true;
}

}  // namespace

bool SeparateLineThreeChannel(SeparationContext* context, PlaneLineSet* lineSet,
                              LineRandomState* random, const BandInput& input) {
  return SeparateLine(3, context, lineSet, random, input);
}

bool SeparateLineFourChannel(SeparationContext* context, PlaneLineSet* lineSet,
                             LineRandomState* random, const BandInput& input) {
  return SeparateLine(4, context, lineSet, random, input);
}

}  // namespace zav

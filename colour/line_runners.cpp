#include "colour/colour_stage.h"
#include "colour/separation_context.h"

namespace zav {
namespace {

constexpr int kMaxChannels = 4;

// Without an attribute plane every pixel reads this byte (the stride is then 0).
constexpr uint8_t kNoAttribute = 0;

// The frames the kernels read: channel c of line l at [l x channels + c]; line 1 repeats line 0
// for a one-line step.
struct LineFrames {
  const uint8_t* input[2 * kMaxChannels];
  const uint8_t* attribute[2];
};

bool CheckSeparationInputs(int channels, const BandInput& in, uint32_t attributeStride) {
  if (in.lines != 1 && in.lines != 2) return false;
  if (!in.rows) return false;
  for (int i = 0; i < channels * in.lines; ++i) {
    if (!in.rows[i]) return false;
  }
  if (attributeStride == 0) return true;
  if (!in.attributeRows) return false;
  for (int l = 0; l < in.lines; ++l) {
    if (!in.attributeRows[l]) return false;
  }
  return true;
}

void CollectLinePointers(LineFrames& frames, int channels, const BandInput& in,
                         uint32_t attributeStride) {
  for (int i = 0; i < 2 * channels; ++i) {
    frames.input[i] = i < channels * in.lines ? static_cast<const uint8_t*>(in.rows[i])
                                              : frames.input[i - channels];
  }
  if (attributeStride == 0) {
    frames.attribute[0] = frames.attribute[1] = &kNoAttribute;
    return;
  }
  frames.attribute[0] = in.attributeRows[0];
  frames.attribute[1] = in.lines == 2 ? in.attributeRows[1] : in.attributeRows[0];
}

uint32_t IsSingleLine(const LineFrames& frames, int channels, uint32_t attributeStride) {
  for (int c = 0; c < channels; ++c) {
    if (frames.input[c] != frames.input[channels + c]) return 0;
  }
  if (attributeStride != 0 && frames.attribute[0] != frames.attribute[1]) return 0;
  return 1;
}

// The seed of a step: lines are seeded in pairs, first line / 2 truncating toward zero.
uint32_t StepSeed(LineRandomState* random, int32_t firstLine) {
  return SeedLineRandom(random, static_cast<uint32_t>(firstLine / 2));
}

uint32_t SeparateLine(int channels, SeparationContext* context, PlaneLineSet* lineSet,
                      LineRandomState* random, const BandInput& in) {
  if (!context || !lineSet || !random) return 1;
  if (!FitsMaxWidth(in, context->maxWidth)) return 1;
  if (context->scaleCode == kHalfScaleCode && (in.width % 2 != 0 || in.firstPixel % 2 != 0)) {
    return 1;
  }
  const uint32_t attributeStride = context->attributeStride;
  if (!CheckSeparationInputs(channels, in, attributeStride)) return 1;
  LineFrames frames;
  CollectLinePointers(frames, channels, in, attributeStride);
  lineSet->singleLine = IsSingleLine(frames, channels, attributeStride);
  const uint32_t seed = StepSeed(random, in.firstLine);

  const bool direct = attributeStride != 0 && context->directTable;
  const KernelPair& pair = direct ? context->secondPair : context->firstPair;
  SeparateLineFn kernel = pair[lineSet->singleLine];
  const void* aux = context->directTable;
  if (!kernel) {  // the fill option leaves the first pair empty
    kernel = context->fillPair[lineSet->singleLine];
    aux = &context->fill;
  }
  if (!kernel) return 1;
  kernel(context->tableSets, aux, lineSet, seed, context->pixelStride, context->bytesPerSample,
         context->scaleCode, frames.input, frames.attribute, attributeStride, in.firstPixel,
         EndPixel(in));
  return 0;
}

}  // namespace

uint32_t SeparateLineThreeChannel(SeparationContext* context, PlaneLineSet* lineSet,
                                  LineRandomState* random, const BandInput& input) {
  return SeparateLine(3, context, lineSet, random, input);
}

uint32_t SeparateLineFourChannel(SeparationContext* context, PlaneLineSet* lineSet,
                                 LineRandomState* random, const BandInput& input) {
  return SeparateLine(4, context, lineSet, random, input);
}

}  // namespace zav

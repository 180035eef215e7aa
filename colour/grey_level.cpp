/*
 * Reduces three-channel input to a grey line in plane 0, repeated by the scale code. Creation
 * fixes a pair of writers by the parity of the scale code; each step is then checked and framed,
 * its single-line flag is stored in the line set, and that flag picks the writer. The level tables
 * in the context start null and are not read here.
 */
#include "colour/plane_copy.h"
#include "core/ink_sets.h"

namespace zav {
namespace {

constexpr int kGreyChannels = 3;

// The 8-bit value of channel sample x: 16-bit samples give their high byte.
uint32_t ChannelValue(const uint8_t* line, int64_t x, uint32_t stride, uint32_t bytesPerSample) {
  // With x = 3 and a stride of 3, an 8-bit sample is byte 9, while a 16-bit one starts at byte 18
  // and its high byte is byte 19.
  return bytesPerSample == 2 ? line[2 * x * stride + 1] : line[x * stride];
}

uint8_t GreyAt(const uint8_t* const* channels, int64_t x, const PlaneWriterArgs& a) {
  const uint32_t c0 = ChannelValue(channels[0], x, a.pixelStride, a.bytesPerSample);
  const uint32_t c1 = ChannelValue(channels[1], x, a.pixelStride, a.bytesPerSample);
  const uint32_t c2 = ChannelValue(channels[2], x, a.pixelStride, a.bytesPerSample);
  // The weights add up to 100, so the result stays within 0..255 and the cast loses nothing: 200,
  // 100, 50 give 12450 / 100 = 124.
  return static_cast<uint8_t>(GreyOf(c0, c1, c2));
}

void WriteGreyLine(uint8_t* out, const uint8_t* const* channels, const PlaneWriterArgs& a) {
  if (!out) return;
  const uint32_t s = a.scaleCode;
  for (int64_t x = a.firstPixel; x < a.endPixel; ++x) {
    const uint8_t grey = GreyAt(channels, x, a);
    // At scale 4, input pixel 5 fills output positions 20 to 23.
    for (uint32_t k = 0; k < s; ++k) out[x * s + k] = grey;
  }
}

}  // namespace

void ConvertRgbToGreyOneLine(const PlaneWriterArgs& a) {
  StoreWrittenRange(*a.lineSet, ScaledOutputRange(a.scaleCode, a.firstPixel, a.endPixel));
  WriteGreyLine(GetPlaneLine8(a.lineSet, 0, 0), a.frame, a);
}

void ConvertRgbToGreyTwoLines(const PlaneWriterArgs& a) {
  StoreWrittenRange(*a.lineSet, ScaledOutputRange(a.scaleCode, a.firstPixel, a.endPixel));
  for (uint32_t l = 0; l < 2; ++l) {
    WriteGreyLine(GetPlaneLine8(a.lineSet, 0, l), a.frame + l * kGreyChannels, a);
  }
}

GreyLevelContext* CreateGreyLevelContext(const InputFormat* input, uint32_t scaleCode,
                                         const InkSetRecord* inkSet, MemoryPool* pool) {
  // The half scale lies above the whole-scale limit and is refused, as the writers can only repeat
  // pixels.
  if (!input || !inkSet || inkSet->PlaneCount() < 1 || scaleCode > kLargestWholeScale) {
    return nullptr;
  }
  GreyLevelContext* context = New<GreyLevelContext>(pool);
  if (!context) return nullptr;
  // Of the scale codes CreateColorStage admits, only 1 is odd here. Its oneLine entry is the
  // two-line writer too, so both output lines are filled even in a single-line step.
  const bool odd = scaleCode % 2 == 1;
  *context = {ConvertRgbToGreyTwoLines, odd ? ConvertRgbToGreyTwoLines : ConvertRgbToGreyOneLine,
              nullptr, nullptr, SimpleStepFormatOf(*input, scaleCode)};
  return context;
}

bool SeparateLineGreyLevel(GreyLevelContext* context, PlaneLineSet* lineSet,
                           LineRandomState* random, const BandInput& in) {
  const uint8_t* attributes[2];
  if (!context || !FrameSimpleStep(lineSet, random, in, context->format, attributes)) return false;
  if (!StepRowsPresent(in, kGreyChannels)) return false;
  const uint8_t* frame[2 * kGreyChannels];
  FrameStepRows(in, kGreyChannels, frame);
  const uint32_t single = SingleLine(frame, kGreyChannels, attributes);
  // The line set is first changed here, after the last check that can refuse the step.
  lineSet->singleLine = single;
  const GreyWriterFn writer = single ? context->oneLine : context->twoLines;
  const SimpleStepFormat& f = context->format;
  writer({1, single, lineSet, f.pixelStride, f.bytesPerSample, f.scaleCode, frame, attributes,
          f.attributeStride, in.firstPixel, EndPixel(in)});
  return true;
}

}  // namespace zav

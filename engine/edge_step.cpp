#include "engine/edge_step.h"

#include "colour/separation_context.h"
#include "core/ink_sets.h"

namespace zav {
namespace {

constexpr uint8_t kBlackInkId = 0;
constexpr uint8_t kAlternateBlackInkId = 12;
constexpr uint32_t kEdgeBitsPerDot = 2;
constexpr uint8_t kMiddleDot = 2;  // dot code 10
constexpr int kDotsPerByte = 4;

bool IsPixel(const BandInput& in, int32_t line, int64_t x, uint32_t stride, uint8_t value) {
  for (int c = 0; c < 3; ++c) {
    const auto* channel = static_cast<const uint8_t*>(in.rows[line * 3 + c]);
    if (channel[x * stride] != value) return false;
  }
  return true;
}

// Dot d of a 2-bit row: byte d / 4, the first dot in the top bits.
void SetDot(uint8_t* row, int64_t d, uint8_t code) {
  const int shift = (3 - static_cast<int>(d % kDotsPerByte)) * 2;
  uint8_t& byte = row[d / kDotsPerByte];
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | code << shift);
}

uint32_t ForceEdgeDots(uint32_t option, const SeparationContext& context, const EdgeBand& band,
                       int32_t planes, int32_t blackPlane) {
  const BandInput in{band.inputRows, nullptr, band.width, band.firstPixel, band.lines, 0};
  const uint32_t stride = context.pixelStride;
  const int64_t end = int64_t{band.firstPixel} + band.width;
  for (int32_t l = 0; l < band.lines; ++l) {
    if (!band.inputRows[l * 3] || !band.inputRows[l * 3 + 1] || !band.inputRows[l * 3 + 2])
      continue;
    int64_t d = band.firstPixel / 2;
    for (int64_t x = band.firstPixel; x + 1 < end; x += 2, ++d) {
      const bool edge = (IsPixel(in, l, x, stride, 0) && IsPixel(in, l, x + 1, stride, 255)) ||
                        (IsPixel(in, l, x, stride, 255) && IsPixel(in, l, x + 1, stride, 0));
      if (!edge) continue;
      if (option != static_cast<uint32_t>(EdgeOption::ForceEdgeDots)) return 1;
      for (int32_t r = 0; r < planes; ++r) {
        uint8_t* row = band.outputRows[l * planes + r];
        if (row) SetDot(row, d, r == blackPlane ? kMiddleDot : 0);
      }
    }
  }
  return 0;
}

}  // namespace

uint32_t FixBlackWhiteEdges(const ColorStage* stage, const InkSetRecord* inks, uint32_t bitsPerDot,
                            const EdgeBand& band) {
  if (!stage || !band.inputRows || !band.outputRows) return 1;
  if (static_cast<ColorStageKind>(stage->kind) != ColorStageKind::ThreeChannel) return 0;
  const auto* context = static_cast<const SeparationContext*>(stage->implementation);
  if (!context || context->edgeOption == 0 || StageSampleBytes(stage) != 1) return 0;
  // The one layout whose dots the step can address.
  if (context->bytesPerSample != 1 || bitsPerDot != kEdgeBitsPerDot ||
      context->scaleCode != kHalfScaleCode) {
    return 0;
  }
  int32_t black = FindPlaneOfInk(inks, kBlackInkId);
  if (black < 0) black = FindPlaneOfInk(inks, kAlternateBlackInkId);
  if (black < 0) return 0;
  const int32_t planes = inks->halftonePlaneCount;
  if (planes < 1 || planes > kMaxPlanes || band.lines < 1 || band.lines > 2) return 0;
  return ForceEdgeDots(context->edgeOption, *context, band, planes, black);
}

}  // namespace zav

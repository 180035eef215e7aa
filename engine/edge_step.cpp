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

// Input pixels x and x + 1 of a line, one pure black and the other pure white.
bool IsEdge(const BandInput& in, int32_t line, int64_t x, uint32_t stride) {
  return (IsPixel(in, line, x, stride, 0) && IsPixel(in, line, x + 1, stride, 255)) ||
         (IsPixel(in, line, x, stride, 255) && IsPixel(in, line, x + 1, stride, 0));
}

// Only here is dot d of a row the dot of input pixels 2d and 2d + 1.
bool DotsPairPixels(const SeparationContext& context, uint32_t bitsPerDot) {
  return bitsPerDot == kEdgeBitsPerDot && context.scaleCode == kHalfScaleCode;
}

// The pixels from the first one, taken in pairs (an odd last pixel has no partner): the n-th pair
// is output dot firstPixel / 2 + n. False at the first edge unless the option forces dots.
bool ForceEdgeDots(const SeparationContext& context, const EdgeBand& band, int32_t planes,
                   int32_t blackPlane) {
  const bool force = static_cast<EdgeOption>(context.edgeOption) == EdgeOption::ForceEdgeDots;
  const BandInput in{band.inputRows, nullptr, band.width, band.firstPixel, band.lines, 0};
  const uint32_t stride = context.pixelStride;
  const int64_t end = int64_t{band.firstPixel} + band.width;
  for (int32_t l = 0; l < band.lines; ++l) {
    if (!band.inputRows[l * 3] || !band.inputRows[l * 3 + 1] || !band.inputRows[l * 3 + 2])
      continue;
    int64_t d = band.firstPixel / 2;
    for (int64_t x = band.firstPixel; x + 1 < end; x += 2, ++d) {
      if (!IsEdge(in, l, x, stride)) continue;
      if (!force) return false;
      for (int32_t r = 0; r < planes; ++r) {
        uint8_t* row = band.outputRows[l * planes + r];
        if (row) SetDot(row, d, r == blackPlane ? kMiddleDot : 0);
      }
    }
  }
  return true;
}

}  // namespace

bool FixBlackWhiteEdges(const ColorStage* stage, const InkSetRecord* inks, uint32_t bitsPerDot,
                        const EdgeBand& band) {
  if (!stage || !band.inputRows || !band.outputRows) return false;
  if (static_cast<ColorStageKind>(stage->kind) != ColorStageKind::ThreeChannel) return true;
  const auto* context = static_cast<const SeparationContext*>(stage->implementation);
  // The step reads pixels of 8-bit input only.
  if (!context || context->bytesPerSample != 1) return true;
  const auto option = static_cast<EdgeOption>(context->edgeOption);
  if (option == EdgeOption::Off) return true;
  // Where the step cannot address the dot of a pair it forces none.
  if (option == EdgeOption::ForceEdgeDots && !DotsPairPixels(*context, bitsPerDot)) return true;
  int32_t black = FindPlaneOfInk(inks, kBlackInkId);
  if (black < 0) black = FindPlaneOfInk(inks, kAlternateBlackInkId);
  if (black < 0) return true;
  const int32_t planes = inks->halftonePlaneCount;
  if (planes < 1 || planes > kMaxPlanes || band.lines < 1 || band.lines > 2) return true;
  return ForceEdgeDots(*context, band, planes, black);
}

}  // namespace zav

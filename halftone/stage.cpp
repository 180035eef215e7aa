#include "halftone/stage.h"

#include "core/ink_sets.h"
#include "core/last_error.h"

namespace zav {
namespace {

// Under halftone modes 5 and 6, the first n halftone planes of these ink sets diffuse errors and
// the others are not halftoned. Ink sets 11, 21, 22, 23, 32 and 44 have no row.
struct DiffusedPlanes {
  int32_t diffused;
  int32_t inkSets[11];
};
constexpr DiffusedPlanes kDiffusedPlanes[] = {
    {1, {0, -1}},
    {3, {2, -1}},
    {4, {1, 5, 26, -1}},
    {5, {18, 24, 25, 28, 34, -1}},
    {6, {3, 8, 13, 35, 43, 46, 52, -1}},
    {7, {4, 6, 7, 12, 17, 36, 47, 49, -1}},
    {8, {9, 10, 14, 15, 19, 27, 29, 33, 37, 39, 45}},
    {9, {20, 30, 40, -1}},
    {10, {16, 31, 41, 42, 48, -1}},
    {11, {51, -1}},
    {12, {38, 50, -1}},
};

// The planes of ink set that diffuse errors, or 0 for an ink set without a row.
int32_t DiffusedPlaneCount(uint32_t inkSet) {
  for (const DiffusedPlanes& row : kDiffusedPlanes) {
    for (int32_t id : row.inkSets) {
      if (id < 0) break;
      if (static_cast<uint32_t>(id) == inkSet) return row.diffused;
    }
  }
  return 0;
}

bool IsHalftoneMode(uint32_t mode) {
  return mode == static_cast<uint32_t>(HalftoneMode::Screen) ||
         mode == static_cast<uint32_t>(HalftoneMode::DiffuseMode5) ||
         mode == static_cast<uint32_t>(HalftoneMode::DiffuseMode6);
}

}  // namespace

// Gives each halftone plane its method. False for an unknown mode or an ink set without halftone
// planes. An ink set without a row in the diffusion table gets method 0 throughout, and
// its bands then fail.
bool AssignPlaneMethods(HalftoneMethod (&method)[kMaxPlanes], uint32_t halftoneMode,
                        uint32_t inkSet, const InkSetRecord* inks) {
  if (!IsHalftoneMode(halftoneMode) || !inks || inks->halftonePlaneCount == 0) return false;
  const int32_t count = inks->halftonePlaneCount;
  const bool screen = halftoneMode == static_cast<uint32_t>(HalftoneMode::Screen);
  const int32_t diffused = screen ? 0 : DiffusedPlaneCount(inkSet);
  for (int32_t p = 0; p < kMaxPlanes; ++p) {
    HalftoneMethod m = HalftoneMethod::None;
    if (p < count) {
      if (screen) {
        m = HalftoneMethod::Threshold;
      } else if (p < diffused) {
        m = HalftoneMethod::Diffusion;
      }
    }
    method[p] = m;
  }
  return true;
}

HalftoneStageHolder* CreateHalftoneStageHolder(const OutputFormat* output,
                                               const ParameterRecord* record,
                                               uint32_t colourStageKind, int32_t outputWidth,
                                               uint32_t sampleBytes, const InkSetRecord* inks,
                                               MemoryPool* pool) {
  if (!output || !record || !inks) return nullptr;
  const uint32_t code = output->outBit;
  if (code == static_cast<uint32_t>(OutputCode::TwoBitFiveLevels)) {
    if (colourStageKind == kStageKindGreyLevel || colourStageKind == kStageKindPlaneCopyDense) {
      return Fail(HalftoneStageError::DenseTwoBitFiveLevels);
    }
    if (output->halftone != static_cast<uint32_t>(HalftoneMode::Screen)) {
      return Fail(HalftoneStageError::FiveLevelsNeedScreen);
    }
  } else if (!IsHalftoneMode(output->halftone)) {
    return nullptr;
  }
  HalftoneStageHolder* holder = New<HalftoneStageHolder>(pool);
  if (!holder) return nullptr;
  holder->kind = kHalftoneHolderKind;
  holder->stage = CreateHalftoneStage(output->halftone, output->inkSet, code, colourStageKind,
                                      sampleBytes, inks, pool);
  if (!holder->stage) return nullptr;
  holder->bitsPerDot = code & kOutputModeBitsMask;
  // Signed, as the row length has always been worked out.
  holder->rowLength = static_cast<uint32_t>((int64_t{outputWidth} + 7) / 8 * 8);
  holder->stage->bitsPerDot = holder->bitsPerDot;
  holder->stage->rowLength = holder->rowLength;
  return holder;
}

uint32_t OutputRowBytes(const HalftoneStageHolder* holder) {
  if (!holder || holder->rowLength == 0 || holder->bitsPerDot == 0 || holder->bitsPerDot > 8) {
    return 0;
  }
  const uint32_t dotsPerByte = 8 / holder->bitsPerDot;
  return (holder->rowLength + dotsPerByte - 1) / dotsPerByte;
}

}  // namespace zav

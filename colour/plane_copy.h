// The simple stage kinds: plane copies (one input channel per ink, repeated by the scale code,
// samples keeping their size) and grey levels (three channels to one grey line in plane 0, which
// the bound level table maps to every ink later).
#pragma once

#include <stdint.h>

#include "colour/band_input.h"
#include "core/pool.h"
#include "tables/level_table.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;

// The frames a simple writer reads: line addresses [line x planes + plane] (or [line x 3 +
// channel]), and the attribute addresses of lines 0 and 1 (null without an attribute plane).
struct PlaneWriterArgs {
  int32_t planes;
  uint32_t singleLine;
  PlaneLineSet* lineSet;
  uint32_t pixelStride;
  uint32_t bytesPerSample;
  uint32_t scaleCode;
  const uint8_t* const* frame;
  const uint8_t* const* attributeFrame;
  uint32_t attributeStride;
  int32_t firstPixel;
  int32_t endPixel;
};

// The input format as the simple runners read it, fixed at creation.
struct SimpleStepFormat {
  uint32_t pixelStride;
  uint32_t bytesPerSample;
  uint32_t attributeStride;
  uint32_t maxWidth;
  uint32_t scaleCode;
};

constexpr SimpleStepFormat SimpleStepFormatOf(const InputFormat& input, uint32_t scaleCode) {
  return {input.pixelStride, input.bytesPerSample, input.attributeStride, input.maxWidth,
          scaleCode};
}

// The prologue of the simple runners: their line set and random state are given, the step fits
// the widest line of the format, and its attribute lines are framed into attributes. False when
// any of them fails; the runner then writes nothing.
inline bool FrameSimpleStep(const PlaneLineSet* lineSet, const LineRandomState* random,
                            const BandInput& input, const SimpleStepFormat& format,
                            const uint8_t* (&attributes)[2]) {
  return lineSet && random && FitsMaxWidth(input, format.maxWidth) &&
         FrameStepAttributes(input, format.attributeStride, attributes);
}

using PlaneCopyFn = void (*)(const PlaneWriterArgs& args);

// Repeats every input sample scaleCode times into its plane line (zeros for zeroPlane planes),
// 8- or 16-bit as the samples are; absent plane lines are skipped.
void ReplicatePlaneSamples(const PlaneWriterArgs& args);

struct PlaneKernelRow {
  int32_t planeCount;      // kEndOfPlaneTable ends a table
  PlaneCopyFn upToWhole;   // scale codes up to 0x10000
  PlaneCopyFn aboveWhole;  // larger scale codes
};
inline constexpr int32_t kEndOfPlaneTable = -1;

enum class PlaneTable : uint32_t { PlaneCopy = 0, Dense = 1 };

struct PlaneCopyContext {
  PlaneCopyFn kernel;
  uint32_t planeCount;
  SimpleStepFormat format;
};

PlaneCopyContext* SelectPlaneKernel(uint32_t table, const InputFormat* input, uint32_t scaleCode,
                                    const InkSetRecord* inkSet, MemoryPool* pool);
bool SeparateLinePlaneCopy(PlaneCopyContext* context, PlaneLineSet* lineSet,
                           LineRandomState* random, const BandInput& input);

// Grey level of three 8-bit channel values.
constexpr uint32_t GreyOf(uint32_t c0, uint32_t c1, uint32_t c2) {
  return (30 * c0 + 59 * c1 + 11 * c2) / 100;
}

using GreyWriterFn = void (*)(const PlaneWriterArgs& args);
// Line 0 only, for even scale codes.
void ConvertRgbToGreyOneLine(const PlaneWriterArgs& args);
// Both lines (under singleLine both are line 0), for two lines or scale code 1.
void ConvertRgbToGreyTwoLines(const PlaneWriterArgs& args);

struct GreyLevelContext {
  GreyWriterFn twoLines;
  GreyWriterFn oneLine;
  const LevelTable* primary;  // bound by AttachColorTables
  const LevelTable* secondary;
  SimpleStepFormat format;
};

GreyLevelContext* CreateGreyLevelContext(const InputFormat* input, uint32_t scaleCode,
                                         const InkSetRecord* inkSet, MemoryPool* pool);
bool SeparateLineGreyLevel(GreyLevelContext* context, PlaneLineSet* lineSet,
                           LineRandomState* random, const BandInput& input);

}  // namespace zav

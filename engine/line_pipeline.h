// The line pipeline: the per-instance machinery that turns one band step of input into separated
// plane lines and hands them to halftoning. Creation builds it once (mode bits 1 or 2).
#pragma once

#include <stdint.h>

#include "colour/colour_stage.h"
#include "core/options.h"
#include "core/pool.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;
struct HalftoneStageHolder;

struct LinePipeline {
  LineRandomState* randomState;
  PlaneLineSet* planeLines;
  ColorStage* colorStage;
  HalftoneStageHolder* halftoneHolder;
};

// Null on any failure; what was allocated stays in the pool. The codes recorded on the way are the
// colour stage's and the halftone holder's.
LinePipeline* BuildLinePipeline(const InputFormat* input, const OutputFormat* output,
                                const ParameterRecord* record, SeparationOptions* options,
                                const InkSetRecord* inkSet, MemoryPool* pool);

// Colour-table variants (ParameterRecord word 34) that mark planes for the plane copies to zero.
enum class TableVariant : uint32_t {
  AllInks = 0,
  WithoutInk10 = 2,  // the ink-10 plane reads 0
  OnlyInk10 = 4,     // every other plane reads 0
};

// Fills zeroPlane by the variant: false for a variant (1, 3, 5) that only three- and four-channel
// input may use.
bool SetPlaneFlagsByMode(uint32_t variant, uint32_t zeroPlane[kMaxPlanes], uint32_t inputCode,
                         const InkSetRecord* inkSet);

// The output width in pixels for the widest input line under the scale code.
uint64_t OutputWidth(uint32_t maxWidth, uint32_t scaleCode);

// Whether the pipeline's colour stage needs a colour table.
bool StageNeedsColorTable(const LinePipeline* pipeline);
// Grid nodes per input axis of that table: 64, 32, 256 or 0.
uint32_t GetStageGridPoints(const LinePipeline* pipeline);

}  // namespace zav

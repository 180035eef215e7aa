// Error-diffusion planes: every halftone plane of method 2 (halftone modes 5 and 6) gets, at the
// end of creation, the diffusion kernel for its output code, halftone mode, resolution ratio and
// smallest used dot size; two rows of carried errors seeded with noise; two threshold curves; and
// the number of the last line it halftoned. A line that does not follow that one restarts the
// current row from its own noise, which depends only on the plane's ink id and the line number.
#pragma once

#include <stdint.h>

#include "halftone/diffusion_kernel.h"
#include "halftone/dot_size_tables.h"
#include "halftone/stage.h"

namespace zav {

// Cells of margin on each side of a row: dot x uses cell x + 30.
inline constexpr int32_t kErrorMargin = 30;
static_assert(kDiffusionReach <= kErrorMargin);

inline constexpr int32_t kNoiseAmplitude = 16;

struct ErrorRows {
  int32_t* row[2];
  int32_t cells;           // the plane line length + 2 x 30
  uint32_t current;        // the row layer 0 uses
  int32_t lastLayerCount;  // switch layers of the last line; 1 at creation
  uint32_t salt;           // the plane's ink id, variant flag included

  int32_t* Cell0(uint32_t index) const { return row[index] + kErrorMargin; }
};

struct ErrorDiffusionPlane {
  uint32_t colourMethod;
  uint32_t sampleBytes;
  ErrorRows* rows;
  DiffusionThresholdCurves curves;
  DiffusionKernelFn kernel;
  DiffusionSampleCache* samples;  // what the kernel learnt of the plane's sample values
  int32_t lastLine;               // -1 at creation
};

// Resolution ratio keys of the kernel choice.
enum class RatioKey : uint32_t {
  None = 0,
  Equal = 1,
  Wide2 = 2,  // H-RES twice V-RES
  Wide4 = 3,  // H-RES four times V-RES
  Tall2 = 4,  // V-RES twice H-RES
};
RatioKey RatioKeyOf(int32_t horizontal, int32_t vertical);

// The first of dot-size columns 0..2 that any of the tables uses; -1 when a table is missing or
// uses none.
int32_t SmallestDotClass(const DotSeparationTable* const (&tables)[4]);

// The kernel for the output code, halftone mode, ratio and class; null when there is none.
DiffusionKernelFn ChooseDiffusionKernel(uint32_t outputCode, uint32_t halftoneMode, RatioKey key,
                                        int32_t dotClass);

struct DiffusionPlaneInputs {
  int32_t horizontalResolution;
  int32_t verticalResolution;
  uint32_t colourStageKind;
  uint32_t sampleBytes;
  uint32_t outputCode;
  uint32_t halftoneMode;
  const PlaneLineSet* lines;
  LineRandomState* random;
};

// Fills the stage's slot of every method-2 plane. True when at least one plane got one and no
// allocation failed.
bool CreateErrorDiffusionPlanes(HalftoneStage* stage, const DiffusionPlaneInputs& inputs,
                                MemoryPool* pool);
// Null when no kernel fits the plane; *noMemory (when given) becomes true when memory ran out.
ErrorDiffusionPlane* CreateErrorDiffusionPlane(const DiffusionPlaneInputs& inputs, uint32_t inkId,
                                               const DotSeparationTable* const (&tables)[4],
                                               MemoryPool* pool, bool* noMemory = nullptr);
ErrorRows* CreateErrorRows(const PlaneLineSet* lines, LineRandomState* random, uint32_t salt,
                           MemoryPool* pool);

// Refills the current row with +-16 noise of the line.
void SeedErrorRow(ErrorRows& rows, LineRandomState* random, int32_t line);

void BuildDiffusionThresholdCurves(DiffusionThresholdCurves& curves);

}  // namespace zav

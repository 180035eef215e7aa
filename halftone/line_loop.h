// The halftone line loop: for every line of a band it asks the host for tone tables, and for every
// halftone plane it finds the plane's source line, the matrix of the screen set in force, the
// switch layers and the two working dot-size tables, runs the plane's screening or diffusion
// kernel into the host's row and adds the kernel's dot counts to the counters.
#pragma once

#include <stdint.h>

#include "halftone/diffusion_planes.h"
#include "halftone/dot_size_tables.h"
#include "halftone/screening.h"
#include "halftone/stage.h"

namespace zav {

// One plane, line and layer as the shims hand it to a kernel.
struct PlaneSpan {
  uint8_t* row;
  uint32_t* counts;  // kSpanCounts entries
  int32_t x0;
  int32_t width;
  const ThresholdMatrix* matrix;
  const MatrixOffset* offset;
  const DotSeparationTable* tables[kModeRows];  // kernels read the first
  int32_t switchValue;
  LevelScreen* levelScreen;  // the plane's, or null
};

// The shims between the loop and the kernels: true without work for an absent row or line, false
// for a span the kernel cannot take (missing counts, matrix, offsets or tables, a table too small
// for the output, or a span outside the row), else the kernel runs and true.
bool RunThresholdKernel(const HalftoneStage& stage, const PlaneSpan& span, const void* source,
                        uint32_t sampleBytes);
bool RunErrorDiffusionKernel(const HalftoneStage& stage, const ErrorDiffusionPlane& plane,
                             const PlaneSpan& span, const uint8_t* source, int32_t* errors,
                             int32_t lineLength);

}  // namespace zav

// Threshold-modulated error diffusion: one plane line becomes one row of dot codes. Each pixel's
// level plus the error carried to it is compared with a threshold from one of two curves, chosen
// by whether the plane's matrix would print a dot there; what the pixel asked for less what it got
// is spread over the following pixels of the line and over the next line, with one of six weight
// sets chosen by the level folded about half ink and by whether the pixel is the minority (a dot
// below half ink, a hole above it).
//
// Levels and errors are signed 32-bit values in 1/64 of an ink level: a pixel's level is four times
// its amount, 16320 is full ink, and a printed dot takes 16320 off the pixel's error. Sums wrap
// modulo 2^32.
//
// The twenty members are one kernel: output bits, the dot size it diffuses (2-bit members: the
// smallest size the plane's tables use) and a weight family by resolution ratio and halftone mode.
#pragma once

#include <stdint.h>

#include "halftone/screening.h"

namespace zav {

inline constexpr int32_t kFullInk = 16320;  // 255 x 64
inline constexpr int32_t kCurveLevels = 256;
inline constexpr int32_t kHalfInk = 8192;  // levels from here on fold: a hole is the minority

// curve[0] (curve A) is read where the matrix prints no dot, curve[1] (curve B) where it does.
struct DiffusionThresholdCurves {
  int32_t curve[2][kCurveLevels];
};

// errors is the error cell of dot 0 of the layer's row: cells x0 - 15 to x0 + width + 15 are read
// and written. On entry cell c holds the error carried to pixel c; on return the cells of the span
// (from x0 - 3) hold the next line's errors and those around it have the spread added.
using DiffusionKernelFn = void (*)(const KernelSpan& span, const uint8_t* samples, int32_t* errors,
                                   const DiffusionThresholdCurves& curves);

extern const DiffusionKernelFn DiffuseLineB1H1V1K5;
extern const DiffusionKernelFn DiffuseLineB1H1V1K6;
extern const DiffusionKernelFn DiffuseLineB1H2V1;
extern const DiffusionKernelFn DiffuseLineB1H4V1;
extern const DiffusionKernelFn DiffuseLineB1H1V2;
extern const DiffusionKernelFn DiffuseLineB2H1V1S0K5;
extern const DiffusionKernelFn DiffuseLineB2H1V1S1K5;
extern const DiffusionKernelFn DiffuseLineB2H1V1S2K5;
extern const DiffusionKernelFn DiffuseLineB2H1V1S0K6;
extern const DiffusionKernelFn DiffuseLineB2H1V1S1K6;
extern const DiffusionKernelFn DiffuseLineB2H1V1S2K6;
extern const DiffusionKernelFn DiffuseLineB2H2V1S0;
extern const DiffusionKernelFn DiffuseLineB2H2V1S1;
extern const DiffusionKernelFn DiffuseLineB2H2V1S2;
extern const DiffusionKernelFn DiffuseLineB2H4V1S0;
extern const DiffusionKernelFn DiffuseLineB2H4V1S1;
extern const DiffusionKernelFn DiffuseLineB2H4V1S2;
extern const DiffusionKernelFn DiffuseLineB2H1V2S0;
extern const DiffusionKernelFn DiffuseLineB2H1V2S1;
extern const DiffusionKernelFn DiffuseLineB2H1V2S2;

// Cells a kernel may reach on either side of its span.
inline constexpr int32_t kDiffusionReach = 15;

}  // namespace zav

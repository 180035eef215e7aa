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
// Their values lie within -kFullInk .. kFullInk.
struct DiffusionThresholdCurves {
  int32_t curve[2][kCurveLevels];
};

// Sample values a line can hold, and the amounts a level has at most (2 bits a dot).
inline constexpr uint32_t kSampleValues = 256;
inline constexpr uint32_t kAmountsPerLevel = 3;
// Bit 12 of threshold - amount follows from the low 13 bits of both.
inline constexpr uint32_t kThresholdResidues = 8192;

// What each sample value brings to a pixel, whatever the matrix and the errors, in one array a
// fact, so that a pixel finds each with its sample as the index.
struct DiffusionSampleFacts {
  // The run key: the weight set when the dot does not change it, else the key of mixed sets, and
  // a key of its own for blank samples of no amount.
  uint8_t run[kSampleValues];
  uint8_t set[kSampleValues][2];  // the weight set without and with a dot
  // Samples midFirst to midLast are mid tones, the run key of their weight set (none when midFirst
  // is above midLast): a chunk of them alone needs no key checks.
  uint8_t midFirst, midLast;
  // Samples tonesFirst to tonesLast, around those, are mid tones or of mixed sets (none without
  // mid tones): a chunk of them alone takes its sets pixel by pixel.
  uint8_t tonesFirst, tonesLast;
  uint32_t inkLevel[kSampleValues];  // the diffused amount as an ink level: 4 x amount, 0 below 8
  // 1 bit a dot: the amount. 2 bits: the three cumulative amounts as 13-bit residues in lanes.
  uint64_t amounts[kSampleValues];
  // 2 bits a dot: a lane mask, none for a blank sample, which has no matrix code.
  uint64_t codeLanes[kSampleValues];
  // By sample and matrix code: the least error that prints (the curve's threshold + 1), or
  // INT32_MIN where the matrix prints a larger size whatever the error.
  int32_t printsFrom[kSampleValues][4];
};

// Lines are diffused in chunks of this many dots, which start on a multiple of it.
inline constexpr int32_t kDiffusionChunk = 64;
// The widest tile row whose bound entries a cache holds.
inline constexpr uint32_t kRowBoundsWidth = 1024;
// Bytes of a bound entry: the bounds of the three amounts (1 bit a dot: of the one), then the flip.
inline constexpr uint32_t kBoundEntryBytes = 4;

// The cache's member before any learnt its facts.
inline constexpr uint32_t kNoMember = 0;

// A plane's facts, kept from line to line for as long as its amounts keep their bytes: a kernel
// that meets other amounts, or facts that another member learnt, learns them all afresh. The facts
// also follow from the plane's curves, which never change.
struct DiffusionSampleCache {
  uint32_t member;  // the member that learnt them, or kNoMember
  uint32_t levels;  // the levels they were learnt from, of which a kernel reads up to 256
  uint32_t amounts[kSampleValues * kAmountsPerLevel];  // and the amounts of those levels
  DiffusionSampleFacts facts;
  // Where the amounts allow: by threshold residue, the bounds on the samples that give a dot's
  // matrix code.
  bool boundsHold;
  uint32_t bounds[kThresholdResidues];
  // For a line whose walk stays in one tile row, of at most kRowBoundsWidth cells: byte c of the
  // entries of that row's cells, from column 0 on and continued by a chunk, so that a chunk reads
  // its entries in place. Worked out afresh by each line that reads them.
  uint8_t rowBounds[kBoundEntryBytes][kRowBoundsWidth + kDiffusionChunk];
};

// errors is the error cell of dot 0 of the layer's row: cells x0 - 15 to x0 + width + 15 are read
// and written. On entry cell c holds the error carried to pixel c; on return the cells of the span
// (from x0 - 3) hold the next line's errors and those around it have the spread added. The cache
// belongs to the plane: one cache serves one plane's curves.
using DiffusionKernelFn = void (*)(const KernelSpan& span, const uint8_t* samples, int32_t* errors,
                                   const DiffusionThresholdCurves& curves,
                                   DiffusionSampleCache& cache);

// The members' names, DiffuseLine and then:
//   B1, B2        bits a dot of the output row.
//   H1V1          equal horizontal and vertical resolutions; H2V1 and H4V1 the horizontal twice
//                 and four times the vertical; H1V2 the vertical twice the horizontal. The ratio
//                 picks the weight family.
//   S0, S1, S2    2 bits a dot only: the dot size diffused, the smallest that the plane's tables
//                 use; its code is the size + 1, and larger codes come straight from the matrix.
//                 1-bit members diffuse their one size.
//   K5, K6        equal resolutions only: the halftone mode, which picks one of two weight
//                 families; at other ratios both modes share the ratio's family.
// So DiffuseLineB2H1V1S1K5 writes 2 bits a dot at equal resolutions under mode 5 and diffuses
// dot size 1 (code 2), taking code 3 from the matrix. Each is DiffuseLine<Bits, Class, Family>
// of diffusion_kernel.cpp.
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

// Grid resampling: a colour table's grid of free size (1..32 points a side, any node levels) is
// evaluated by tetrahedral interpolation on every node of the fixed grid the kernels address with
// shifts, in the gain curve's linear space. Four inputs interpolate tetrahedrally in the first
// three and linearly in the fourth. The neutral axis of a three-input grid is then taken from the
// grey-axis table instead.
#pragma once

#include <stdint.h>

#include "core/pool.h"
#include "tables/gain_curve.h"

namespace zav {

inline constexpr uint32_t kMaxSourcePoints = 32;
inline constexpr uint32_t kMaxGreyLevels = 64;
inline constexpr uint32_t kNoNodeLevel = 0xFFFFFFFF;
inline constexpr int kSourceIndexEntries = 257;
inline constexpr uint32_t kFractionOne = 128;  // source index fractions are 7-bit

// The colour table's grid as one build works on it.
struct SourceGrid {
  uint8_t* entries;     // planes bytes a node, node-major, the first input slowest
  uint32_t gridPoints;  // 1..32
  uint32_t nodeLevels[kMaxSourcePoints];  // input level of each node, kNoNodeLevel beyond
  uint32_t planes;                        // the order list's count
  uint32_t inputs;                        // 3 or 4
  uint32_t gamma;                         // 50..300
  uint32_t whiteFlag;                     // 1: ink 10 reads 0 at the white node
  int32_t ink10Index;                     // order index of ink id 10, -1 none
  uint32_t dutyFactor;  // 1024 = none; a four-input grid scales its node levels by it
};

// The grey-axis table: per node level a row of plane values 0..255.
struct GreyAxisTable {
  int32_t* rows;        // levelCount x planes
  uint32_t levelCount;  // 1..64
  uint32_t nodeLevels[kMaxGreyLevels];
  uint32_t planes;
  uint32_t gamma;
  uint32_t whiteFlag;
  int32_t ink10Index;
};

// The cell weights of one point: with the three fractions ordered f1 >= f2 >= f3 (ties to the
// earlier axis), weights 128 - f1, f1 - f2, f2 - f3, f3 of the origin and three further corners,
// which lie o1, o2, o3 entries from it.
struct Tetrahedron {
  uint32_t w[4];
  uint32_t o[3];
};
constexpr Tetrahedron SelectTetrahedron(uint32_t fa, uint32_t fb, uint32_t fc, uint32_t sa,
                                        uint32_t sb, uint32_t sc) {
  // Three compare-and-swaps: an axis passes an earlier one only when strictly larger.
  uint32_t f1 = fa, f2 = fb, f3 = fc;
  uint32_t s1 = sa, s2 = sb, s3 = sc;
  if (f2 > f1) {
    const uint32_t f = f1, s = s1;
    f1 = f2, s1 = s2, f2 = f, s2 = s;
  }
  if (f3 > f2) {
    const uint32_t f = f2, s = s2;
    f2 = f3, s2 = s3, f3 = f, s3 = s;
    if (f2 > f1) {
      const uint32_t g = f1, t = s1;
      f1 = f2, s1 = s2, f2 = g, s2 = t;
    }
  }
  return {{kFractionOne - f1, f1 - f2, f2 - f3, f3}, {s1, s1 + s2, s1 + s2 + s3}};
}

// Source index of every input level 0..255: node x 128 + 7-bit fraction. False for null levels.
bool BuildGridIndexTable(uint32_t out[kSourceIndexEntries], uint32_t gridPoints,
                         const uint32_t* nodeLevels);

// The 8.8 grid coordinate of every input level for ascending node levels from 0 to 255.
void BuildAxisCurve(uint32_t out[256], const uint32_t* nodeLevels);

// The integer square root by Newton's iteration (floor of the root).
uint32_t IntegerSquareRoot(uint32_t n);

struct ResampleInputs {
  const SourceGrid* source;
  const GreyAxisTable* greyAxis;  // null: no grey axis
  const uint32_t* gain;           // 256 entries
  const uint32_t* inverseGain;    // 257 entries
  const uint32_t* sourceIndex;    // 257 entries
  uint32_t points;                // fixed-grid points a side
  const uint32_t* levels;         // their input levels
  uint32_t nodePlanes;            // planes a packed node holds (the ink list's count)
};

// The packed fixed grid, points^inputs nodes of NodeWords(nodePlanes) words; planes from the
// source's count on read 0. With a grey axis and greyOut, the grey axis is resampled into greyOut
// (a row of NodeBytes(source planes) a node level) and replaces the neutral nodes. Null without
// memory or for a grey axis that cannot be resampled.
uint32_t* ResampleColorTable(const ResampleInputs& inputs, MemoryPool* pool, uint8_t* greyOut);

}  // namespace zav

// The halftone-parameter blob as a consumer reads it: a 600-byte header of counts, plane maps and
// geometry with the 64-bit addresses of its sections (0 for a section that is absent), and an
// 80-byte ink map. Each section is a pool block of its own, in the layout its writer describes.
// Every multi-byte field is little-endian; the structs are written in place, so a big-endian build
// is refused below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <bit>

namespace zav {

static_assert(std::endian::native == std::endian::little,
              "the blob's header and ink map are written as little-endian structs");

inline constexpr int kBlobInks = 8;          // inks and halftone planes the header has room for
inline constexpr int kBlobMatrices = 4;      // distinct threshold matrices
inline constexpr int kBlobDotTables = 8;     // distinct dot-size tables
inline constexpr int kBlobCellPatterns = 4;  // distinct cell-pattern tables

struct HalftoneBlobHeader {
  uint8_t inkCount;  // 0
  uint8_t reserved1;
  uint16_t matrixStartX[kBlobInks];  // 2: per halftone plane
  uint8_t dotClass[kBlobInks];       // 18: per ink, error-diffusion modes only
  uint8_t rowCount;                  // 26
  uint8_t reserved27[5];
  uint64_t axisCurve;            // 32: 256 u16
  uint64_t inkCurve[kBlobInks];  // 40: 256 u16 per ink
  int16_t gridPoints;            // 104: 64, or 256 for level tables
  uint8_t reserved106[6];
  uint64_t sourceGrid[2];            // 112: per mode row, 17^3 nodes
  uint64_t byteTable[2];             // 128
  uint64_t greyTable[2];             // 144: 64 nodes
  uint64_t inverseGain[2];           // 160: 257 u16
  uint64_t gain[2];                  // 176: 256 u16
  uint64_t gridLevels[2];            // 192: 64 u16 {fraction, source node}
  uint64_t colourGrid[2];            // 208: 64^3 nodes
  uint64_t levelIndex[2];            // 224: 256 bytes, level tables only
  uint8_t matrixCount;               // 240
  uint8_t matrixOfPlane[kBlobInks];  // 241: per halftone plane, mode row 0
  uint8_t reserved249;
  uint16_t matrixWidth[kBlobMatrices];   // 250
  uint16_t matrixHeight[kBlobMatrices];  // 258
  uint16_t matrixShiftX[kBlobMatrices];  // 266
  uint8_t reserved274[6];
  uint64_t matrixCells[kBlobMatrices];    // 280: width x height u16
  uint8_t dotTableCount;                  // 312
  uint8_t dotTableOfPlane[2][kBlobInks];  // 313: per mode row and halftone plane
  uint8_t reserved329[7];
  uint64_t dotTriples[kBlobDotTables];      // 336: levels x {u16 c0, c1, c2}
  uint32_t cellPatternCount;                // 400
  uint16_t cellColumns[kBlobCellPatterns];  // 404
  uint16_t cellRows[kBlobCellPatterns];     // 412
  uint8_t cellWidth[kBlobCellPatterns];     // 420: sub-dots
  uint8_t cellHeight[kBlobCellPatterns];    // 424
  uint16_t cellShiftX[kBlobCellPatterns];   // 428
  uint32_t cellPatternOfPlane[kBlobInks];   // 436: by plane-position map entry
  uint8_t reserved468[4];
  uint64_t transitionLevels[kBlobCellPatterns];    // 472: 32 bytes a cell
  uint64_t transitionPatterns[kBlobCellPatterns];  // 504: 32 u16 a cell
  uint64_t patternCodes[kBlobCellPatterns];        // 536: 256 or 1024 x {u16 low, u16 high}
  uint64_t cellOrder[kBlobCellPatterns];           // 568: 8 bytes a cell
};

static_assert(sizeof(HalftoneBlobHeader) == 600);
static_assert(offsetof(HalftoneBlobHeader, matrixStartX) == 2);
static_assert(offsetof(HalftoneBlobHeader, dotClass) == 18);
static_assert(offsetof(HalftoneBlobHeader, rowCount) == 26);
static_assert(offsetof(HalftoneBlobHeader, axisCurve) == 32);
static_assert(offsetof(HalftoneBlobHeader, inkCurve) == 40);
static_assert(offsetof(HalftoneBlobHeader, gridPoints) == 104);
static_assert(offsetof(HalftoneBlobHeader, sourceGrid) == 112);
static_assert(offsetof(HalftoneBlobHeader, byteTable) == 128);
static_assert(offsetof(HalftoneBlobHeader, greyTable) == 144);
static_assert(offsetof(HalftoneBlobHeader, inverseGain) == 160);
static_assert(offsetof(HalftoneBlobHeader, gain) == 176);
static_assert(offsetof(HalftoneBlobHeader, gridLevels) == 192);
static_assert(offsetof(HalftoneBlobHeader, colourGrid) == 208);
static_assert(offsetof(HalftoneBlobHeader, levelIndex) == 224);
static_assert(offsetof(HalftoneBlobHeader, matrixCount) == 240);
static_assert(offsetof(HalftoneBlobHeader, matrixOfPlane) == 241);
static_assert(offsetof(HalftoneBlobHeader, matrixWidth) == 250);
static_assert(offsetof(HalftoneBlobHeader, matrixHeight) == 258);
static_assert(offsetof(HalftoneBlobHeader, matrixShiftX) == 266);
static_assert(offsetof(HalftoneBlobHeader, matrixCells) == 280);
static_assert(offsetof(HalftoneBlobHeader, dotTableCount) == 312);
static_assert(offsetof(HalftoneBlobHeader, dotTableOfPlane) == 313);
static_assert(offsetof(HalftoneBlobHeader, dotTriples) == 336);
static_assert(offsetof(HalftoneBlobHeader, cellPatternCount) == 400);
static_assert(offsetof(HalftoneBlobHeader, cellColumns) == 404);
static_assert(offsetof(HalftoneBlobHeader, cellRows) == 412);
static_assert(offsetof(HalftoneBlobHeader, cellWidth) == 420);
static_assert(offsetof(HalftoneBlobHeader, cellHeight) == 424);
static_assert(offsetof(HalftoneBlobHeader, cellShiftX) == 428);
static_assert(offsetof(HalftoneBlobHeader, cellPatternOfPlane) == 436);
static_assert(offsetof(HalftoneBlobHeader, transitionLevels) == 472);
static_assert(offsetof(HalftoneBlobHeader, transitionPatterns) == 504);
static_assert(offsetof(HalftoneBlobHeader, patternCodes) == 536);
static_assert(offsetof(HalftoneBlobHeader, cellOrder) == 568);

inline constexpr uint32_t kHalftoneBlobHeaderSize = sizeof(HalftoneBlobHeader);

struct HalftoneBlobInkMap {
  uint64_t reserved0;
  uint8_t inkOfPosition[kBlobInks];  // 8: ink id by ink-list position
  int32_t gainAt0;                   // 16: the gain pair of "cdbg" (colour ink sets) or "mdbg"
  int32_t gainAt255;                 // 20: (ink set 0)
  int32_t gridInputs;                // 24: of the colour table's grid, -1 without one
  uint32_t gridPoints;               // 28: always 64
  uint8_t inkOfOrder[kBlobInks];     // 32: ink id by order index
  uint8_t inkCount;                  // 40
  uint8_t reserved41[3];
  uint32_t planeValue[kBlobInks];  // 44: adjustment record word 20 + i; 1024 past the inks
  uint32_t reserved76;
};

static_assert(sizeof(HalftoneBlobInkMap) == 80);
static_assert(offsetof(HalftoneBlobInkMap, inkOfPosition) == 8);
static_assert(offsetof(HalftoneBlobInkMap, gainAt0) == 16);
static_assert(offsetof(HalftoneBlobInkMap, gainAt255) == 20);
static_assert(offsetof(HalftoneBlobInkMap, gridInputs) == 24);
static_assert(offsetof(HalftoneBlobInkMap, gridPoints) == 28);
static_assert(offsetof(HalftoneBlobInkMap, inkOfOrder) == 32);
static_assert(offsetof(HalftoneBlobInkMap, inkCount) == 40);
static_assert(offsetof(HalftoneBlobInkMap, planeValue) == 44);

}  // namespace zav

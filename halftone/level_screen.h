// The fast road of threshold screening for 8-bit lines: a plane's tile of thresholds turned into
// a tile of levels. For a working table whose amounts rise with the level from 0 at level 0, a
// sample prints dot size j exactly when it lies above the highest level whose amount the cell's
// threshold holds back; so screening becomes one byte compare a dot and size, sixteen at a time.
//
// The tile is rebuilt only when the matrix or the working table changes, and only for a table seen
// on two calls running, so tone tables that change every line keep the plain kernels. The bytes
// are those of the kernels, which stay the road for everything else.
#pragma once

#include <stdint.h>

#include "halftone/screening.h"

namespace zav {

inline constexpr uint32_t kLevelScreenLevels = 256;
inline constexpr uint32_t kMatrixValues = 4096;  // matrix values 0..4095 over the bias

// Each stored row of a tile runs on by one chunk into the tiles to its right, so that a chunk of
// dots reads one stretch of memory wherever it starts.
inline constexpr uint32_t kLevelChunk = 64;

struct LevelScreen {
  uint8_t* cells;     // sizes tiles of capacity bytes: size j's tile at cells + j x capacity
  uint64_t capacity;  // cells one tile may hold: (width + kLevelChunk) x height
  uint32_t sizes;     // 3 for 2 bits a dot, 1 for 1 bit
  const ThresholdMatrix* matrix;           // the tile's matrix; null while no tile stands
  const ThresholdMatrix* refused;          // a matrix that cannot take this road with this table
  uint32_t levels;                         // of the table below, 0 before the first call
  bool seenTwice;                          // the table below came on two calls running
  uint32_t table[kLevelScreenLevels * 3];  // the amounts the tile was (or will be) built from
  uint8_t highest[3][kMatrixValues];       // per size and matrix value, the highest held-back level
};

// The cells a tile of the matrix takes.
constexpr uint64_t LevelTileCells(uint32_t width, uint32_t height) {
  return (uint64_t{width} + kLevelChunk) * height;
}

// A level screen for tiles of up to capacity cells; null without memory.
LevelScreen* CreateLevelScreen(uint64_t capacity, uint32_t bitsPerDot, MemoryPool* pool);

// Screens the span as the kernel of bitsPerDot would, when the matrix and table allow; false when
// the caller must run the kernel.
bool ScreenThroughLevels(LevelScreen& screen, const KernelSpan& span, const uint8_t* samples);
// Gives the screen's blocks back to the pool.
void FreeLevelScreen(LevelScreen* screen, MemoryPool* pool);

// The largest tile a level screen is made for: larger matrices keep the plain kernels.
inline constexpr uint64_t kMaxLevelTile = 256 * 256;

}  // namespace zav

#include "halftone/level_screen.h"
#include "core/bytes.h"

#include <string.h>

#include "core/vector.h"

namespace zav {
namespace {

constexpr uint32_t kChunkDots = kLevelChunk;
constexpr uint32_t kTopValue = kThresholdBias + kMatrixValues - 1;

uint32_t AmountOf(const KernelSpan& span, uint32_t sizes, uint32_t sample, uint32_t j) {
  const uint32_t level = sample < span.levels ? sample : span.levels - 1;
  return span.amounts[uint64_t{level} * sizes + j];
}

// The road holds when every size's amount is 0 at level 0, never falls and stays below 4096, and
// every matrix value lies in 0..4095: the dot test is then amount > value.
bool TableRises(const LevelScreen& screen, const KernelSpan& span) {
  for (uint32_t j = 0; j < screen.sizes; ++j) {
    uint32_t last = 0;
    for (uint32_t s = 0; s < kLevelScreenLevels; ++s) {
      const uint32_t a = AmountOf(span, screen.sizes == 3 ? 3 : 1, s, j);
      if (a < last || a >= kMatrixValues) return false;
      last = a;
    }
    if (AmountOf(span, screen.sizes == 3 ? 3 : 1, 0, j) != 0) return false;
  }
  return true;
}

bool BuildTile(LevelScreen& screen, const KernelSpan& span) {
  const ThresholdMatrix& m = *span.matrix;
  if (!IsReadableMatrix(&m) || LevelTileCells(m.width, m.height) > screen.capacity) return false;
  if (!TableRises(screen, span)) return false;
  const uint16_t* cells = m.Cells16();
  for (uint32_t y = 0; y < m.height; ++y) {
    for (uint32_t x = 0; x < m.width; ++x) {
      const uint16_t t = cells[uint64_t{y} * m.stride + x];
      if (t < kThresholdBias || t > kTopValue) return false;
    }
  }
  // Level s prints size j at value v exactly when s > highest[j][v]: the levels up to it hold
  // amounts of at most v, and level 0 always does.
  const uint32_t stride = screen.sizes == 3 ? 3 : 1;
  for (uint32_t j = 0; j < screen.sizes; ++j) {
    uint32_t held = 0;  // levels whose amount is at most v
    for (uint32_t v = 0; v < kMatrixValues; ++v) {
      while (held < kLevelScreenLevels && AmountOf(span, stride, held, j) <= v) ++held;
      screen.highest[j][v] = static_cast<uint8_t>(held - 1);
    }
    uint8_t* tile = screen.cells + j * screen.capacity;
    const uint64_t rowCells = uint64_t{m.width} + kChunkDots;
    const uint64_t shiftY = m.shiftY % m.height;
    for (uint64_t y = 0; y < m.height; ++y) {
      for (uint64_t k = 0; k < rowCells; ++k) {
        // Past the tile's width the row goes on in the tile to the right, shiftY rows down.
        const uint64_t from = (y + (k / m.width) % m.height * shiftY) % m.height;
        const uint16_t t = cells[from * m.stride + k % m.width];
        tile[y * rowCells + k] = screen.highest[j][t - kThresholdBias];
      }
    }
  }
  return true;
}

// Whether a tile stands for this span's matrix and table.
bool Ready(LevelScreen& screen, const KernelSpan& span) {
  if (span.levels == 0 || span.levels > kLevelScreenLevels) return false;
  const uint64_t words = uint64_t{span.levels} * (screen.sizes == 3 ? 3 : 1);
  const bool same = screen.levels == span.levels &&
                    SameBytes(screen.table, span.amounts, words * sizeof(uint32_t));
  if (!same) {
    memcpy(screen.table, span.amounts, words * sizeof(uint32_t));
    screen.levels = span.levels;
    screen.matrix = nullptr;
    screen.refused = nullptr;
    screen.seenTwice = false;
    return false;
  }
  screen.seenTwice = true;
  if (screen.matrix == span.matrix) return true;
  if (screen.refused == span.matrix) return false;
  screen.matrix = nullptr;
  if (!BuildTile(screen, span)) {
    screen.refused = span.matrix;
    return false;
  }
  screen.matrix = span.matrix;
  return true;
}

// Sixteen 2-bit codes, one a lane, into four bytes, the first code of each on top.
void PackCodes(U8x16 codes, uint8_t* out) {
  const U32x4 w = reinterpret_cast<U32x4>(codes);
  const U32x4 packed = (w << 6) | (w >> 4) | (w >> 14) | (w >> 24);
  const U8x4 bytes = __builtin_convertvector(packed, U8x4);
  memcpy(out, &bytes, sizeof bytes);
}
// Eight dots of 0 or 1, one a byte of word, into one byte: the first on top.
uint8_t PackDots(uint64_t word) { return static_cast<uint8_t>((word * 0x8040201008040201u) >> 56); }

// Dots of each code, counted in lanes and handed to the counts before a lane can overflow.
struct CodeTally {
  static constexpr uint32_t kRoom = 255;
  U8x16 ones{}, twos{}, threes{};
  uint32_t added = 0;  // the most any lane has gained since the last flush

  void Add(U8x16 codes, uint32_t* counts) {
    if (added == kRoom) Flush(counts);
    ones += Equal(codes, 1);
    twos += Equal(codes, 2);
    threes += Equal(codes, 3);
    ++added;
  }
  void Flush(uint32_t* counts) {
    counts[1] += SumLanes(ones);
    counts[2] += SumLanes(twos);
    counts[3] += SumLanes(threes);
    ones = twos = threes = U8x16{};
    added = 0;
  }
};

template <uint32_t Bits>
void ScreenSpan(const LevelScreen& screen, const KernelSpan& span, const uint8_t* samples) {
  constexpr uint32_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  constexpr uint32_t kChunkBytes = kChunkDots / kDots;
  const uint32_t first = static_cast<uint32_t>(span.x0) >> kShift;
  const uint32_t end = static_cast<uint32_t>(span.x0 + span.width + int32_t{kDots} - 1) >> kShift;
  const uint8_t saved = span.row[first];
  const uint64_t rowCells = uint64_t{span.matrix->width} + kChunkDots;
  const uint8_t* const tiles[3] = {screen.cells, screen.cells + screen.capacity,
                                   screen.cells + 2 * screen.capacity};

  MatrixCursor cursor(*span.matrix, span.offset, span.switchValue,
                      static_cast<int32_t>(first * kDots));
  alignas(16) uint8_t tail[kChunkDots];
  alignas(16) uint8_t codes[kChunkDots];
  CodeTally tally;
  for (uint32_t b = first; b < end; b += kChunkBytes) {
    const uint32_t bytes = end - b < kChunkBytes ? end - b : kChunkBytes;
    const uint32_t dots = bytes * kDots;
    const uint8_t* chunk = samples + uint64_t{b} * kDots;
    if (dots < kChunkDots) {  // the line's last chunk: no samples are read past it
      memset(tail, 0, sizeof tail);
      memcpy(tail, chunk, dots);
      chunk = tail;
    }
    U8x16 any = LoadU8x16(chunk);
    for (uint32_t i = kVectorBytes; i < kChunkDots; i += kVectorBytes) any |= LoadU8x16(chunk + i);
    uint64_t halves[2];
    memcpy(halves, &any, sizeof halves);
    uint8_t* out = span.row + b;
    if ((halves[0] | halves[1]) == 0) {  // level 0 prints nothing
      memset(out, 0, bytes);
      cursor.Skip(dots);
      continue;
    }
    const uint64_t at = cursor.Row() * rowCells + cursor.Column();
    for (uint32_t i = 0; i < kChunkDots; i += kVectorBytes) {
      const U8x16 s = LoadU8x16(chunk + i);
      U8x16 code = Above(s, LoadU8x16(tiles[0] + at + i));
      if constexpr (Bits == 2) {
        code += Above(s, LoadU8x16(tiles[1] + at + i)) + Above(s, LoadU8x16(tiles[2] + at + i));
        if (i / kDots < bytes) PackCodes(code, codes + i / kDots);
      } else {
        StoreU8x16(codes + i, code);
      }
      tally.Add(code, span.counts);  // dots past the span's chunk come from blank samples
    }
    cursor.Skip(dots);
    if constexpr (Bits == 2) {
      memcpy(out, codes, bytes);
    } else {
      for (uint32_t k = 0; k < bytes; ++k) {
        uint64_t word;
        memcpy(&word, codes + 8 * k, 8);
        out[k] = PackDots(word);
      }
    }
  }
  tally.Flush(span.counts);
  if constexpr (Bits == 2) {
    FixSpanEdges2Bit(span.row, span.counts, saved, span.x0, span.width);
  } else {
    FixSpanEdges1Bit(span.row, span.counts, saved, span.x0, span.width);
  }
}

}  // namespace

LevelScreen* CreateLevelScreen(uint64_t capacity, uint32_t bitsPerDot, MemoryPool* pool) {
  LevelScreen* screen = New<LevelScreen>(pool);
  if (!screen) return nullptr;
  screen->sizes = bitsPerDot == 2 ? 3 : 1;
  screen->capacity = capacity;
  screen->cells = NewArray<uint8_t>(pool, capacity * screen->sizes);
  if (!screen->cells) {
    FreeBlock(pool, screen);
    return nullptr;
  }
  return screen;
}

// Level 0 prints nothing on this road, so blank groups come out empty for the dense kernels as
// for the skipping ones.
bool ScreenThroughLevels(LevelScreen& screen, const KernelSpan& span, const uint8_t* samples) {
  const uint32_t shift = screen.sizes == 3 ? 2 : 3;
  if ((static_cast<uint32_t>(span.x0) >> shift) >= span.rowBytes) return true;
  if (!Ready(screen, span)) return false;
  if (screen.sizes == 3) {
    ScreenSpan<2>(screen, span, samples);
  } else {
    ScreenSpan<1>(screen, span, samples);
  }
  return true;
}

void FreeLevelScreen(LevelScreen* screen, MemoryPool* pool) {
  if (!screen) return;
  FreeBlock(pool, screen->cells);
  FreeBlock(pool, screen);
}

}  // namespace zav

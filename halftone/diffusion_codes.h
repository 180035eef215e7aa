// The matrix codes of the diffusion kernel: for each dot of a chunk, the code that threshold
// screening would print there (1 bit a dot: whether it prints a dot; 2 bits: how many of the
// level's three cumulative amounts the threshold lets through, none for a blank sample). The
// serial pass then reads a dot's code from a byte.
//
// Four roads lead to the codes of a chunk, and all give MatrixDot's answer: the learnt row of
// bound entries (MatrixCodesFromRow), the bound entries of each threshold (MatrixCodesFromBounds),
// and, where the amounts give no bounds, the bit test itself, one amount a dot
// (MatrixCodesOneBit) or three in the lanes of a word (MatrixCodesFromLanes).
//
// Included by the line driver alone (diffusion_kernel.cpp), into whose loop over the chunks the
// compiler inlines the roads.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/vector.h"
#include "halftone/diffusion_kernel.h"
#include "halftone/screening.h"

namespace zav::diffusion {

// Matrix codes are worked out a chunk at a time: kDiffusionChunk dots that start on a multiple of
// it.
inline constexpr int64_t kChunkDots = kDiffusionChunk;

// Bytes and bounds are compared as signed bytes.
inline constexpr uint8_t kSignedBytes = 0x80;

// The 2-bit matrix code tests three amounts in 16-bit lanes of one word. Bit 12 of
// threshold - amount depends only on the low 13 bits of both, so each lane holds
// 0x2000 + threshold - amount on 13-bit residues: never negative, so no lane borrows.
inline constexpr uint64_t kLanes = 0x0000000100010001u;
inline constexpr uint32_t kResidue = 0x1FFF;
inline constexpr uint16_t kLaneBias = 0x2000;

// The lane mask of a blank sample, which has no matrix code.
inline constexpr uint64_t kNoCodeLanes = 0;

// How many of the three amounts the matrix lets through: the lanes' bits 12, kept by the mask
// (kLanes, or kNoCodeLanes), summed into the top lane by a product with the lanes moved up one.
inline constexpr uint64_t kLaneSum = kLanes << 16;
constexpr uint32_t MatrixCode(uint64_t thresholdLanes, uint64_t amountLanes, uint64_t lanes) {
  const uint64_t dots = ((thresholdLanes - amountLanes) >> 12) & lanes;
  return static_cast<uint32_t>((dots * kLaneSum) >> 48);
}
// The lanes give the three bit tests exactly, for any cell and any amount.
constexpr bool LanesMatchDots() {
  constexpr uint32_t kCells[] = {0, 1, 0xFFF, 0x1000, 0x1FFF, 0x2000, 0x3000, 0x7FFF, 0xFFFF};
  constexpr uint32_t kAmounts[] = {0, 1, 0xFFF, 0x1000, 0x1FFF, 0x2000, 0xFFFF, 0x12345, ~0u};
  for (const uint32_t t : kCells) {
    const uint64_t lanes = ((t & kResidue) + kLaneBias) * kLanes;
    for (const uint32_t a0 : kAmounts) {
      for (const uint32_t a1 : kAmounts) {
        for (const uint32_t a2 : kAmounts) {
          const uint64_t amounts =
              (a0 & kResidue) | uint64_t{a1 & kResidue} << 16 | uint64_t{a2 & kResidue} << 32;
          if (MatrixCode(lanes, amounts, kLanes) !=
              MatrixDot(t, a0) + MatrixDot(t, a1) + MatrixDot(t, a2)) {
            return false;
          }
        }
      }
    }
  }
  return true;
}
static_assert(LanesMatchDots());

// Thresholds as 2-bit matrix codes read them: each of 8 in every lane of a word (lane 3 is
// masked off). Two rounds of interleaving a vector with itself repeat each lane four times.
inline void SpreadThresholdLanes(const uint16_t* thresholds, uint64_t* lanes) {
  const U16x8 t = (LoadU16x8(thresholds) & static_cast<uint16_t>(kResidue)) + kLaneBias;
  const U32x4 pairs[2] = {reinterpret_cast<U32x4>(InterleaveLow(t, t)),
                          reinterpret_cast<U32x4>(InterleaveHigh(t, t))};
  const U32x4 words[4] = {InterleaveLow(pairs[0], pairs[0]), InterleaveHigh(pairs[0], pairs[0]),
                          InterleaveLow(pairs[1], pairs[1]), InterleaveHigh(pairs[1], pairs[1])};
  memcpy(lanes, words, sizeof words);
}

using SampleFacts = DiffusionSampleFacts;

// The level of the working table that a sample reads: samples above its last read the last.
inline uint32_t LevelOf(uint8_t sample, uint32_t levels) {
  return sample < levels ? sample : levels - 1;
}

// Matrix codes from sample bounds. For an amount a below 4096 and a threshold residue r, bit 12
// of r - a is set exactly when a > r (r below 4096) or a <= r - 4096: when a > r mod 4096, flipped
// for r from 4096 on. Where each of a level's amounts grows with the level, the samples whose
// amount exceeds r mod 4096 are those above the last sample whose amount does not. 2 bits a dot,
// a dot's code is so the number of its three bounds that its sample exceeds, flipped to 3 - n for
// the upper residues, and 0 for a blank sample. 1 bit a dot it is whether the sample exceeds the
// one bound, flipped to 1 - n; sample 0 is one of the samples, and its amount must be 0 for every
// bound to be a sample.
inline constexpr uint32_t kLowerResidues = 4096;
inline constexpr uint32_t kFlipShift = 8 * kAmountsPerLevel;  // the flip's byte of an entry

// Whether the bounds hold for the span's amounts, and if so each residue's entry: byte j the
// bound of amount j (a sample; 2 bits a dot 0 when none of samples 1 to 255 has so small an
// amount), byte 3 the flip.
template <uint32_t Bits>
bool LearnSampleBounds(DiffusionSampleCache& cache, const KernelSpan& span) {
  constexpr uint32_t kAmounts = Bits == 2 ? kAmountsPerLevel : 1;
  const auto amount = [&](uint32_t sample, uint32_t j) {
    return span.amounts[uint64_t{LevelOf(static_cast<uint8_t>(sample), span.levels)} * kAmounts +
                        j] &
           kResidue;
  };
  if (Bits == 1 && amount(0, 0) != 0) return false;
  for (uint32_t j = 0; j < kAmounts; ++j) {
    for (uint32_t sample = 1; sample < kSampleValues; ++sample) {
      const uint32_t a = amount(sample, j);
      if (a >= kLowerResidues || (sample > 1 && a < amount(sample - 1, j))) return false;
    }
  }
  uint32_t bound[kAmounts] = {};
  for (uint32_t r = 0; r < kLowerResidues; ++r) {
    uint32_t entry = 0;
    for (uint32_t j = 0; j < kAmounts; ++j) {
      while (bound[j] + 1 < kSampleValues && amount(bound[j] + 1, j) <= r) ++bound[j];
      entry |= (bound[j] ^ kSignedBytes) << (8 * j);
    }
    cache.bounds[r] = entry;
    cache.bounds[r + kLowerResidues] = entry | kAmounts << kFlipShift;
  }
  return true;
}

// The entries of 32 dots, by their thresholds, split into their bytes: byte c of dots 0-15 in
// bytes[2c], of dots 16-31 in bytes[2c + 1]. Four entries a vector are kept in registers: a vector
// loaded from narrower stores would wait for them to land.
inline constexpr int64_t kSplitDots = 2 * kVectorBytes;
using SplitEntries = U8x16[2 * kBoundEntryBytes];
static_assert(sizeof(DiffusionSampleCache::bounds[0]) == kBoundEntryBytes);

// Out of line: inlined into each road that calls it, it would double those roads' code.
[[gnu::noinline]] inline void SplitBoundEntries(const DiffusionSampleCache& cache,
                                                const uint16_t* thresholds, SplitEntries& bytes) {
  constexpr int64_t kEntriesAVector = kVectorBytes / kBoundEntryBytes;
  uint16_t residues[kSplitDots];
  for (int64_t i = 0; i < kSplitDots; i += 8) {
    StoreU16x8(residues + i, LoadU16x8(thresholds + i) & static_cast<uint16_t>(kResidue));
  }
  for (int64_t k = 0; k < 2 * kBoundEntryBytes; ++k) {
    const uint16_t* r = residues + kEntriesAVector * k;
    bytes[k] = reinterpret_cast<U8x16>(
        U32x4{cache.bounds[r[0]], cache.bounds[r[1]], cache.bounds[r[2]], cache.bounds[r[3]]});
  }
  SplitRecords<kBoundEntryBytes>(bytes);
}

// The codes of 16 dots from their samples and byte c of their entries, byteOf(c).
template <uint32_t Bits, class ByteOf>
U8x16 CodesFromBounds(U8x16 sample, ByteOf byteOf) {
  const auto s = reinterpret_cast<I8x16>(sample ^ kSignedBytes);
  I8x16 over = s > reinterpret_cast<I8x16>(byteOf(0));
  if constexpr (Bits == 2) {
    over += (s > reinterpret_cast<I8x16>(byteOf(1))) + (s > reinterpret_cast<I8x16>(byteOf(2)));
  }
  const U8x16 code = reinterpret_cast<U8x16>(I8x16{} - over) ^ byteOf(kAmountsPerLevel);
  if constexpr (Bits == 2) return code & reinterpret_cast<U8x16>(sample != 0);  // blank: none
  return code;
}

// The matrix codes of a chunk's 64 dots from the bounds of their thresholds.
template <uint32_t Bits>
void CodesOfChunkFromBounds(const DiffusionSampleCache& cache, const uint16_t* thresholds,
                            const uint8_t* samples, uint8_t* codes) {
  for (int64_t part = 0; part < kChunkDots; part += kSplitDots) {
    SplitEntries bytes;
    SplitBoundEntries(cache, thresholds + part, bytes);
    for (int64_t h = 0; h < 2; ++h) {
      const U8x16 code = CodesFromBounds<Bits>(LoadU8x16(samples + part + h * kVectorBytes),
                                               [&](uint32_t c) { return bytes[2 * c + h]; });
      StoreU8x16(codes + part + h * kVectorBytes, code);
    }
  }
}

// The entries of the tile row that row walks from column 0 on, continued by a chunk, into the
// cache's row bounds. row stays in its tile row, of at most kRowBoundsWidth cells.
inline void LearnRowBounds(DiffusionSampleCache& cache, MatrixCursor row) {
  const uint64_t cells = row.Width() + kChunkDots;
  for (uint64_t part = 0; part < cells; part += kSplitDots) {
    uint16_t thresholds[kSplitDots];
    row.Take(thresholds, kSplitDots);
    SplitEntries bytes;
    SplitBoundEntries(cache, thresholds, bytes);
    for (uint32_t c = 0; c < kBoundEntryBytes; ++c) {
      for (int64_t h = 0; h < 2; ++h) {
        StoreU8x16(cache.rowBounds[c] + part + h * kVectorBytes, bytes[2 * c + h]);
      }
    }
  }
}
static_assert((kRowBoundsWidth + kChunkDots) % kSplitDots == 0);

// Road 1, the learnt row: the codes of a whole chunk whose first dot lies in column col of the
// row that LearnRowBounds learnt. It reads no thresholds.
template <uint32_t Bits>
void MatrixCodesFromRow(const DiffusionSampleCache& cache, uint64_t col, const uint8_t* samples,
                        uint8_t* codes) {
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) {
    const U8x16 code = CodesFromBounds<Bits>(LoadU8x16(samples + i), [&](uint32_t c) {
      return LoadU8x16(cache.rowBounds[c] + col + static_cast<uint64_t>(i));
    });
    StoreU8x16(codes + i, code);
  }
}

// Road 2, the bounds: the codes of the chunk's dots lo to hi - 1 (of the chunk from dot base on)
// from the bound entries of their thresholds. A chunk that the span does not fill takes blank
// samples outside it.
template <uint32_t Bits>
[[gnu::always_inline]] inline void MatrixCodesFromBounds(const DiffusionSampleCache& cache,
                                                         const uint16_t* thresholds,
                                                         const uint8_t* source, int64_t lo,
                                                         int64_t hi, int64_t base, uint8_t* codes) {
  const uint8_t* samples = source + lo;
  uint8_t part[kChunkDots];
  if (hi - lo != kChunkDots) {
    memset(part, 0, sizeof part);
    memcpy(part + (lo - base), source + lo, static_cast<size_t>(hi - lo));
    samples = part;
  }
  CodesOfChunkFromBounds<Bits>(cache, thresholds, samples, codes);
}

// Road 3, the plain bit test, 1 bit a dot: each dot's threshold against its one amount.
[[gnu::always_inline]] inline void MatrixCodesOneBit(const SampleFacts& facts,
                                                     const uint16_t* thresholds,
                                                     const uint8_t* source, int64_t lo, int64_t hi,
                                                     int64_t base, uint8_t* codes) {
  for (int64_t x = lo; x < hi; ++x) {
    codes[x - base] = static_cast<uint8_t>(
        MatrixDot(thresholds[x - base], static_cast<uint32_t>(facts.amounts[source[x]])));
  }
}

// Road 4, the plain bit test, 2 bits a dot: the three amounts of each dot's level against its
// threshold in the lanes of one word; thresholdLanes holds the chunk's thresholds so spread.
[[gnu::always_inline]] inline void MatrixCodesFromLanes(const SampleFacts& facts,
                                                        const uint16_t* thresholds,
                                                        uint64_t* thresholdLanes,
                                                        const uint8_t* source, int64_t lo,
                                                        int64_t hi, int64_t base, uint8_t* codes) {
  for (int64_t i = 0; i < kChunkDots; i += 8) {
    SpreadThresholdLanes(thresholds + i, thresholdLanes + i);
  }
  for (int64_t x = lo; x < hi; ++x) {
    const uint8_t sample = source[x];
    codes[x - base] = static_cast<uint8_t>(
        MatrixCode(thresholdLanes[x - base], facts.amounts[sample], facts.codeLanes[sample]));
  }
}

}  // namespace zav::diffusion

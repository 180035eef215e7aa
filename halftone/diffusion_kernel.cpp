#include "halftone/diffusion_kernel.h"

#include <string.h>

#include <utility>

#include "core/bytes.h"
#include "core/vector.h"

namespace zav {
namespace {

// Weights are in 32nds of the spread error, each a sum of 8, 4, 2 and 1, which stand for e >> 2,
// e >> 3, e >> 4 and e >> 5 taken of e one by one; the remainder of the rounding goes nowhere.
constexpr int kNextFirst = -15;  // next-line offsets -15..+1
constexpr int kNextTaps = 17;
constexpr int kCurrentTaps = 15;  // current-line offsets +1..+15

struct WeightSet {
  uint8_t next[kNextTaps];
  uint8_t current[kCurrentTaps];

  constexpr WeightSet Next(int from, int to, uint8_t weight) const {
    WeightSet set = *this;
    for (int d = from; d <= to; ++d) set.next[d - kNextFirst] = weight;
    return set;
  }
  constexpr WeightSet Next(int d, uint8_t weight) const { return Next(d, d, weight); }
  constexpr WeightSet Current(int from, int to, uint8_t weight) const {
    WeightSet set = *this;
    for (int d = from; d <= to; ++d) set.current[d - 1] = weight;
    return set;
  }
  constexpr WeightSet Current(int d, uint8_t weight) const { return Current(d, d, weight); }

  constexpr uint32_t Total() const {
    uint32_t total = 0;
    for (uint8_t w : next) total += w;
    for (uint8_t w : current) total += w;
    return total;
  }
  // Every weight lands on the running values: next-line offsets -2..+1, current-line +1, +2.
  constexpr bool WithinWindow() const {
    for (int i = 0; i < kNextTaps; ++i) {
      if (next[i] != 0 && i + kNextFirst < -2) return false;
    }
    for (int i = 2; i < kCurrentTaps; ++i) {
      if (current[i] != 0) return false;
    }
    return true;
  }
  constexpr int Reach() const {
    int reach = 0;
    for (int i = 0; i < kNextTaps; ++i) {
      if (next[i] != 0 && -(i + kNextFirst) > reach) reach = -(i + kNextFirst);
    }
    for (int i = 0; i < kCurrentTaps; ++i) {
      if (current[i] != 0 && i + 1 > reach) reach = i + 1;
    }
    return reach;
  }
};

// How the folded level F and the minority flag pick a set. Mode 6 has no set 2.
enum class SetChoice { Mode5, Mode6 };

struct WeightFamily {
  WeightSet sets[6];
  SetChoice choice;
};

constexpr WeightSet W{};

// Sets 0 (F = 0), 1 (F > 576), 2 (F <= 576, not the minority), then the minority at F > 320,
// F > 128 and below.
constexpr WeightFamily kSquareMode5 = {
    {W.Next(-2, 4).Next(-1, 6).Next(0, 8).Current(1, 8).Current(2, 3),
     W.Next(-3, 1)
         .Next(-2, 2)
         .Next(-1, 4)
         .Next(0, 8)
         .Next(1, 4)
         .Current(1, 8)
         .Current(2, 4)
         .Current(3, 1),
     W.Next(-2, 3).Next(-1, 4).Next(0, 8).Current(1, 8).Current(2, 4).Current(3, 4).Current(4, 1),
     W.Next(-4, 1)
         .Next(-3, 1)
         .Next(-2, 2)
         .Next(-1, 4)
         .Next(0, 6)
         .Next(1, 4)
         .Current(1, 6)
         .Current(2, 5)
         .Current(3, 2)
         .Current(4, 1),
     W.Next(-6, -4, 1)
         .Next(-3, 2)
         .Next(-2, 2)
         .Next(-1, 3)
         .Next(0, 6)
         .Next(1, 2)
         .Current(1, 6)
         .Current(2, 4, 2)
         .Current(5, 1)
         .Current(6, 1),
     W.Next(-9, -5, 1)
         .Next(-4, -1, 2)
         .Next(0, 3)
         .Next(1, 2)
         .Current(1, 3)
         .Current(2, 2)
         .Current(3, 2)
         .Current(4, 9, 1)},
    SetChoice::Mode5};

constexpr WeightFamily kSquareMode6 = {
    {kSquareMode5.sets[0],
     W.Next(-3, 1)
         .Next(-2, 2)
         .Next(-1, 3)
         .Next(0, 6)
         .Next(1, 2)
         .Current(1, 8)
         .Current(2, 4)
         .Current(3, 3)
         .Current(4, 3),
     W,  // never chosen
     W.Next(-6, -3, 1)
         .Next(-2, 2)
         .Next(-1, 1, 4)
         .Current(1, 4)
         .Current(2, 4)
         .Current(3, 2)
         .Current(4, 2)
         .Current(5, 1)
         .Current(6, 1),
     W.Next(-7, -5, 1)
         .Next(-4, -1, 2)
         .Next(0, 4)
         .Next(1, 1)
         .Current(1, 4)
         .Current(2, 3)
         .Current(3, 3)
         .Current(4, 2)
         .Current(5, 2)
         .Current(6, 1)
         .Current(7, 1),
     W.Next(-10, -2, 1).Next(-1, 2).Next(0, 2).Current(1, 8, 2).Current(9, 1).Current(10, 1)},
    SetChoice::Mode6};

// A flat 1/32 over next-line offsets -15..0 and current-line offsets +1..+15.
constexpr WeightSet kFlatSpread = W.Next(-15, 0, 1).Current(1, 15, 1);

constexpr WeightFamily kWide2 = {
    {W.Next(-4, 2)
         .Next(-3, 2)
         .Next(-2, 3)
         .Next(-1, 4)
         .Next(0, 4)
         .Next(1, 3)
         .Current(1, 4)
         .Current(2, 3)
         .Current(3, 2)
         .Current(4, 2),
     W.Next(-4, -1, 3).Next(0, 4).Next(1, 3).Current(1, 4).Current(2, 4, 3),
     W.Next(-4, 2).Next(-3, 2).Next(-2, 0, 4).Next(1, 2).Current(1, 3, 4).Current(4, 2),
     W.Next(-10, -5, 1).Next(-4, 1, 2).Current(1, 4, 2).Current(5, 10, 1),
     W.Next(-12, -3, 1).Next(-2, 1, 2).Current(1, 2).Current(2, 2).Current(3, 12, 1), kFlatSpread},
    SetChoice::Mode5};

constexpr WeightFamily kWide4 = {
    {W.Next(-2, 1).Next(-1, 2).Next(0, 4).Next(1, 2).Current(1, 8).Current(2, 4, 4),
     W.Next(-4, -2, 1)
         .Next(-1, 4)
         .Next(0, 7)
         .Next(1, 2)
         .Current(1, 6)
         .Current(2, 4)
         .Current(3, 4)
         .Current(4, 2),
     W.Next(-2, 2).Next(-1, 2).Next(0, 6).Next(1, 2).Current(1, 8).Current(2, 4, 4),
     W.Next(-10, -2, 1)
         .Next(-1, 2)
         .Next(0, 4)
         .Next(1, 3)
         .Current(1, 4)
         .Current(2, 2)
         .Current(3, 10, 1),
     W.Next(-11, -2, 1)
         .Next(-1, 2)
         .Next(0, 3)
         .Next(1, 2)
         .Current(1, 3)
         .Current(2, 2)
         .Current(3, 12, 1),
     kFlatSpread},
    SetChoice::Mode5};

constexpr WeightFamily kTall2 = {
    {W.Next(-2, 4).Next(-1, 4).Next(0, 8).Next(1, 4).Current(1, 5).Current(2, 4),
     kSquareMode5.sets[1],
     W.Next(-2, 1).Next(-1, 8).Next(0, 8).Next(1, 2).Current(1, 8).Current(2, 4).Current(3, 1),
     W.Next(-3, 2)
         .Next(-2, 2)
         .Next(-1, 4)
         .Next(0, 8)
         .Next(1, 4)
         .Current(1, 8)
         .Current(2, 2)
         .Current(3, 1)
         .Current(4, 1),
     W.Next(-4, 1)
         .Next(-3, 1)
         .Next(-2, 2)
         .Next(-1, 2)
         .Next(0, 8)
         .Next(1, 2)
         .Current(1, 8)
         .Current(2, 4)
         .Current(3, 2)
         .Current(4, 1)
         .Current(5, 1),
     W.Next(-8, -4, 1)
         .Next(-3, 2)
         .Next(-2, 2)
         .Next(-1, 1, 3)
         .Current(1, 3)
         .Current(2, 3)
         .Current(3, 2)
         .Current(4, 8, 1)},
    SetChoice::Mode5};

constexpr const WeightFamily* kFamilies[] = {&kSquareMode5, &kSquareMode6, &kWide2, &kWide4,
                                             &kTall2};
enum Family : int { kFamilySquare5, kFamilySquare6, kFamilyWide2, kFamilyWide4, kFamilyTall2 };

constexpr bool SumsAre(const WeightFamily& family, const uint32_t (&totals)[6]) {
  for (int s = 0; s < 6; ++s) {
    if (family.sets[s].Total() != totals[s]) return false;
  }
  return true;
}
static_assert(SumsAre(kSquareMode5, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kSquareMode6, {29, 32, 0, 32, 32, 31}));
static_assert(SumsAre(kWide2, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kWide4, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kTall2, {29, 32, 32, 32, 32, 31}));
static_assert(kSquareMode5.sets[5].Reach() == 9 && kSquareMode6.sets[5].Reach() == 10);
static_assert(kWide2.sets[5].Reach() == kDiffusionReach && kTall2.sets[5].Reach() == 8);
static_assert(kSquareMode5.sets[0].WithinWindow() && !kWide2.sets[0].WithinWindow());

// e >> 2 .. e >> 5 of one spread error, as wrapping words.
struct Terms {
  uint32_t q2, q3, q4, q5;
  explicit Terms(int32_t e)
      : q2(static_cast<uint32_t>(e >> 2)),
        q3(static_cast<uint32_t>(e >> 3)),
        q4(static_cast<uint32_t>(e >> 4)),
        q5(static_cast<uint32_t>(e >> 5)) {}
  template <uint8_t Weight>
  uint32_t Of() const {
    return (Weight & 8 ? q2 : 0) + (Weight & 4 ? q3 : 0) + (Weight & 2 ? q4 : 0) +
           (Weight & 1 ? q5 : 0);
  }
};

// The running values while pixel x is spread: the next line's N(x - 2) .. N(x + 1) and the
// current line's C(x + 1), C(x + 2). The row sees one finished cell and one loaded cell a pixel.
struct Window {
  uint32_t nextM2, nextM1, next0, nextP1;
  uint32_t current1, current2;
};

template <int F, int S, int D>
[[gnu::always_inline]] inline void AddNext(Window& w, uint32_t* cells, int64_t x,
                                           const Terms& terms) {
  constexpr uint8_t kWeight = kFamilies[F]->sets[S].next[D - kNextFirst];
  if constexpr (kWeight != 0) {
    const uint32_t v = terms.Of<kWeight>();
    if constexpr (D == -2) {
      w.nextM2 += v;
    } else if constexpr (D == -1) {
      w.nextM1 += v;
    } else if constexpr (D == 0) {
      w.next0 += v;
    } else if constexpr (D == 1) {
      w.nextP1 += v;
    } else {
      cells[x + D] += v;  // behind the window: the cell already holds the next line's error
    }
  }
}

template <int F, int S, int D>
[[gnu::always_inline]] inline void AddCurrent(Window& w, uint32_t* cells, int64_t x,
                                              const Terms& terms) {
  constexpr uint8_t kWeight = kFamilies[F]->sets[S].current[D - 1];
  if constexpr (kWeight != 0) {
    const uint32_t v = terms.Of<kWeight>();
    if constexpr (D == 1) {
      w.current1 += v;
    } else if constexpr (D == 2) {
      w.current2 += v;
    } else {
      cells[x + D] += v;  // ahead of the window: not loaded yet
    }
  }
}

template <int F, int S, size_t... N, size_t... C>
[[gnu::always_inline]] inline void SpreadSet(Window& w, uint32_t* cells, int64_t x,
                                             const Terms& terms, std::index_sequence<N...>,
                                             std::index_sequence<C...>) {
  (AddNext<F, S, static_cast<int>(N) + kNextFirst>(w, cells, x, terms), ...);
  (AddCurrent<F, S, static_cast<int>(C) + 1>(w, cells, x, terms), ...);
}

template <int F, int S>
[[gnu::always_inline]] inline void Spread(Window& w, uint32_t* cells, int64_t x, int32_t e) {
  SpreadSet<F, S>(w, cells, x, Terms(e), std::make_index_sequence<kNextTaps>{},
                  std::make_index_sequence<kCurrentTaps>{});
}

template <int F>
[[gnu::always_inline]] constexpr int ChooseSet(int32_t folded, bool minority) {
  if (folded == 0) return 0;
  if constexpr (kFamilies[F]->choice == SetChoice::Mode5) {
    if (folded > 576) return 1;
    if (!minority) return 2;
    if (folded > 320) return 3;
    return folded > 128 ? 4 : 5;
  } else {
    if (!minority || folded > 576) return 1;
    if (folded > 320) return 3;
    return folded < 129 ? 5 : 4;
  }
}

template <int F>
[[gnu::always_inline]] inline void SpreadError(Window& w, uint32_t* cells, int64_t x, int32_t e,
                                               int set) {
  switch (set) {
    case 0:
      Spread<F, 0>(w, cells, x, e);
      break;
    case 1:
      Spread<F, 1>(w, cells, x, e);
      break;
    case 2:
      Spread<F, 2>(w, cells, x, e);
      break;
    case 3:
      Spread<F, 3>(w, cells, x, e);
      break;
    case 4:
      Spread<F, 4>(w, cells, x, e);
      break;
    default:
      Spread<F, 5>(w, cells, x, e);
      break;
  }
}

// A line is diffused in chunks of 64 dots that start on a multiple of 64: a chunk's matrix codes
// are worked out at once before the serial pass; codes and decisions land in small arrays indexed
// by the dot's place in the chunk, and its dots are packed and counted there after the serial
// pass.
constexpr int64_t kChunkDots = kDiffusionChunk;

// Bytes and bounds are compared as signed bytes.
constexpr uint8_t kSignedBytes = 0x80;

// The run key of mid tones, far from paper and solid, which spread with set 1 whatever the dot.
constexpr uint8_t kMidTones = 1;
// The run key of samples whose weight set depends on whether the pixel prints.
constexpr uint8_t kMixedSets = 6;
// The run key of blank samples of no amount, where settled paper is passed over (set 0).
constexpr uint8_t kPaper = 7;
// Not a run key: what runs a chunk whose samples are all mid tones or of mixed sets.
constexpr uint8_t kTones = 8;
// The weight set a run key spreads with: paper spreads with set 0.
constexpr int SetOfRun(int key) { return key == kPaper ? 0 : key; }

// The least error that prints where the matrix has printed a larger size: every error.
constexpr int32_t kEveryError = INT32_MIN;
// The least error that exceeds a threshold of the curves, which stay far below the top.
constexpr int32_t LeastAbove(int32_t threshold) {
  return threshold < INT32_MAX ? threshold + 1 : INT32_MAX;
}

// The 2-bit matrix code tests three amounts in 16-bit lanes of one word. Bit 12 of
// threshold - amount depends only on the low 13 bits of both, so each lane holds
// 0x2000 + threshold - amount on 13-bit residues: never negative, so no lane borrows.
constexpr uint64_t kLanes = 0x0000000100010001u;
constexpr uint32_t kResidue = 0x1FFF;
constexpr uint16_t kLaneBias = 0x2000;

// How many of the three amounts the matrix lets through: the lanes' bits 12, kept by the mask
// (kLanes, or 0 for no code), summed into the top lane by a product with the lanes moved up one.
constexpr uint64_t kLaneSum = kLanes << 16;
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

uint32_t LevelOf(uint8_t sample, uint32_t levels) { return sample < levels ? sample : levels - 1; }

// The facts of every sample value.
template <uint32_t Bits, uint32_t Class, int F>
void LearnSamples(SampleFacts& facts, const KernelSpan& span,
                  const DiffusionThresholdCurves& curves) {
  for (uint32_t sample = 0; sample < kSampleValues; ++sample) {
    const uint32_t at = LevelOf(static_cast<uint8_t>(sample), span.levels);
    const uint32_t* level = span.amounts + uint64_t{at} * (Bits == 2 ? kAmountsPerLevel : 1);
    const uint32_t amount = level[Bits == 2 ? Class : 0];
    const uint32_t lv = amount * 4 & (0u - static_cast<uint32_t>(amount >= 8));  // below 8: none
    facts.lv[sample] = lv;
    const uint32_t index = (lv + 32) >> 6;
    const uint32_t k = index < kCurveLevels ? index : kCurveLevels - 1;
    int32_t(&printsFrom)[4] = facts.printsFrom[sample];
    if constexpr (Bits == 1) {
      facts.amounts[sample] = amount;
      printsFrom[0] = LeastAbove(curves.curve[0][k]);
      printsFrom[1] = LeastAbove(curves.curve[1][k]);
    } else {
      uint64_t lanes = 0;
      for (uint32_t j = 0; j < kAmountsPerLevel; ++j) {
        lanes |= uint64_t{level[j] & kResidue} << (16 * j);
      }
      facts.amounts[sample] = lanes;
      for (uint32_t code = 0; code < 4; ++code) {
        printsFrom[code] = code < Class + 1    ? LeastAbove(curves.curve[0][k])
                           : code == Class + 1 ? LeastAbove(curves.curve[1][k])
                                               : kEveryError;
      }
      facts.codeLanes[sample] = sample == 0 ? 0 : kLanes;
    }
    // Fold about half ink: above it a hole is the minority.
    const bool upper = lv >= static_cast<uint32_t>(kHalfInk);
    const int32_t folded = upper ? kFullInk - static_cast<int32_t>(lv) : static_cast<int32_t>(lv);
    uint8_t(&set)[2] = facts.set[sample];
    for (uint32_t printed = 0; printed < 2; ++printed) {
      set[printed] = static_cast<uint8_t>(ChooseSet<F>(folded, (printed != 0) != upper));
    }
    facts.run[sample] = set[0] == set[1] ? set[0] : kMixedSets;
    if (kFamilies[F]->sets[0].WithinWindow() && sample == 0 && lv == 0) facts.run[sample] = kPaper;
  }
  // The first run of mid-tone samples, or none.
  uint32_t first = 0;
  while (first < kSampleValues && facts.run[first] != kMidTones) ++first;
  uint32_t end = first;
  while (end < kSampleValues && facts.run[end] == kMidTones) ++end;
  facts.midFirst = static_cast<uint8_t>(first < kSampleValues ? first : 1);
  facts.midLast = static_cast<uint8_t>(first < kSampleValues ? end - 1 : 0);
  // And the samples around them that are mid tones or of mixed sets.
  const auto tone = [&](uint32_t s) {
    return facts.run[s] == kMidTones || facts.run[s] == kMixedSets;
  };
  while (first > 0 && first < kSampleValues && tone(first - 1)) --first;
  while (end < kSampleValues && tone(end)) ++end;
  facts.tonesFirst = static_cast<uint8_t>(first < kSampleValues ? first : 1);
  facts.tonesLast = static_cast<uint8_t>(first < kSampleValues ? end - 1 : 0);
}

// Whether the 64 samples of a chunk all lie from lowest to highest.
bool AllWithin(const uint8_t* samples, uint8_t lowest, uint8_t highest) {
  const auto first = static_cast<int8_t>(lowest ^ kSignedBytes);
  const auto last = static_cast<int8_t>(highest ^ kSignedBytes);
  I8x16 outside = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) {
    const auto s = reinterpret_cast<I8x16>(LoadU8x16(samples + i) ^ kSignedBytes);
    outside |= (s < first) | (s > last);
  }
  return AllZero(outside);
}

// Matrix codes from sample bounds. For an amount a below 4096 and a threshold residue r, bit 12
// of r - a is set exactly when a > r (r below 4096) or a <= r - 4096: when a > r mod 4096, flipped
// for r from 4096 on. Where each of a level's amounts grows with the level, the samples whose
// amount exceeds r mod 4096 are those above the last sample whose amount does not. 2 bits a dot,
// a dot's code is so the number of its three bounds that its sample exceeds, flipped to 3 - n for
// the upper residues, and 0 for a blank sample. 1 bit a dot it is whether the sample exceeds the
// one bound, flipped to 1 - n; sample 0 is one of the samples, and its amount must be 0 for every
// bound to be a sample.
constexpr uint32_t kLowerResidues = 4096;
constexpr uint32_t kFlipShift = 8 * kAmountsPerLevel;  // the flip's byte of an entry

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
constexpr int64_t kSplitDots = 2 * kVectorBytes;
using SplitEntries = U8x16[2 * kBoundEntryBytes];
static_assert(sizeof(DiffusionSampleCache::bounds[0]) == kBoundEntryBytes);

void SplitBoundEntries(const DiffusionSampleCache& cache, const uint16_t* thresholds,
                       SplitEntries& bytes) {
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
void MatrixCodesFromBounds(const DiffusionSampleCache& cache, const uint16_t* thresholds,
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
void LearnRowBounds(DiffusionSampleCache& cache, MatrixCursor row) {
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

// The same codes of a whole chunk whose first dot lies in column col of the learnt row.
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

// The cache's facts, learnt afresh unless this member learnt them from the span's amounts.
template <uint32_t Bits, uint32_t Class, int F>
SampleFacts& KeptFacts(DiffusionSampleCache& cache, const KernelSpan& span,
                       const DiffusionThresholdCurves& curves) {
  constexpr uint32_t kMember = Bits << 8 | Class << 4 | static_cast<uint32_t>(F);
  static_assert(kMember != 0);
  const uint32_t levels = span.levels < kSampleValues ? span.levels : kSampleValues;
  const uint64_t bytes = uint64_t{levels} * (Bits == 2 ? kAmountsPerLevel : 1) * sizeof(uint32_t);
  if (cache.member != kMember || cache.levels != levels ||
      !SameBytes(cache.amounts, span.amounts, bytes)) {
    cache.member = kMember;
    cache.levels = levels;
    memcpy(cache.amounts, span.amounts, bytes);
    LearnSamples<Bits, Class, F>(cache.facts, span, curves);
    cache.boundsHold = LearnSampleBounds<Bits>(cache, span);
  }
  return cache.facts;
}

// N more dots of settled paper: blank samples, the same cell ahead of each, and (1 bit a dot) no
// matrix codes.
template <uint32_t Bits, int N>
bool SettledGroup(const uint8_t* samples, const uint32_t* ahead, const uint8_t* codes,
                  uint32_t value) {
  uint32_t blank = 0;
  U32x4 differs = {};
  for (int i = 0; i < N; i += 4) {
    uint32_t four;
    memcpy(&four, samples + i, sizeof four);
    blank |= four;
    differs |= LoadU32x4(ahead + i) ^ value;
    if constexpr (Bits == 1) {
      memcpy(&four, codes + i, sizeof four);
      blank |= four;
    }
  }
  return blank == 0 && AllZero(differs);
}

// Quiet paper: a blank sample of no amount whose pixel neither prints nor meets a matrix dot.
// The running values after a pixel of set 0 (which reaches N-2 .. N+1, C+1 and C+2) follow from
// the errors it and the three pixels before it spread and from the cells it and the pixel before
// it met ahead. So once five quiet
// pixels in a row spread one error and met one cell ahead, the last left the values as the one
// before it did, and so does every quiet pixel after it that meets that cell: such a pixel only
// finishes its cell.
constexpr int64_t kSettledStreak = 5;

struct QuietStreak {
  int64_t length;  // quiet pixels up to the last one that spread error and met ahead
  uint32_t error;
  uint32_t ahead;
};

bool AllBlank(const uint8_t* samples, int64_t count) {
  U8x16 any = {};
  int64_t i = 0;
  for (; i + kVectorBytes <= count; i += kVectorBytes) any |= LoadU8x16(samples + i);
  uint8_t rest = 0;
  for (; i < count; ++i) rest |= samples[i];
  return AllZero(any) && rest == 0;
}

// A chunk's decisions are stored in a window that moves on through a ring from chunk to chunk.
// Were the stores to come back to the same addresses every chunk, the processor could take them,
// by their low twelve address bits, for the loads of the sample facts that a pixel makes, and
// hold those loads up chunk after chunk; in a ring of a kilobyte a window meets the bits of a
// given fact in one chunk of sixteen at most.
constexpr int64_t kDecisionRing = 1024;
static_assert(kDecisionRing % kChunkDots == 0);

// One chunk's decisions, indexed by the dot's place in the chunk.
struct ChunkDots {
  uint16_t thresholds[kChunkDots];
  uint64_t thresholdLanes[kChunkDots];  // 2 bits a dot
  uint8_t* matrixCodes;                 // the window in the ring of codes
  uint8_t* printed;                     // 1 where the pixel prints: kDecisionRing bytes on
  uint8_t rings[2 * kDecisionRing];     // the ring of codes, then the ring of printed dots

  // The windows of the chunk from dot base on, cleared.
  void Start(int64_t base) {
    const int64_t window = base % kDecisionRing;
    matrixCodes = rings + window;
    printed = matrixCodes + kDecisionRing;
    memset(matrixCodes, 0, kChunkDots);
    memset(printed, 0, kChunkDots);
  }
};

// The chunk's codes into its bytes of the row, from byte first to byte last, and onto the counts.
template <uint32_t Bits, uint32_t Class>
void PackChunk(const ChunkDots& chunk, uint8_t* bytes, int64_t first, int64_t last,
               uint32_t* counts) {
  constexpr uint8_t kDiffused = Class + 1;
  U8x16 any = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) any |= LoadU8x16(chunk.printed + i);
  if (AllZero(any)) {  // paper: nothing to count
    memset(bytes + first, 0, static_cast<size_t>(last - first + 1));
    return;
  }
  uint8_t codes[kChunkDots];
  U8x16 ones = {}, twos = {}, threes = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) {
    U8x16 code = LoadU8x16(chunk.printed + i);
    if constexpr (Bits == 2) {
      // A printed pixel has the larger of the matrix's code and the diffused size.
      const U8x16 matrix = LoadU8x16(chunk.matrixCodes + i);
      code = Max(matrix, U8x16{} + kDiffused) & (U8x16{} - code);
      twos -= reinterpret_cast<U8x16>(code == 2);
      threes -= reinterpret_cast<U8x16>(code == 3);
    }
    ones -= reinterpret_cast<U8x16>(code == 1);
    StoreU8x16(codes + i, code);
  }
  // Each lane counts one dot of every kVectorBytes, which SumSmallLanes takes up to 15 of.
  static_assert(kChunkDots / kVectorBytes < 16);
  counts[1] += SumSmallLanes(ones);
  counts[2] += SumSmallLanes(twos);
  counts[3] += SumSmallLanes(threes);
  for (int64_t b = first; b <= last; ++b) {
    // The first dot of a byte on top: one product moves each code to its place.
    if constexpr (Bits == 2) {
      uint32_t four;
      memcpy(&four, codes + 4 * b, sizeof four);
      bytes[b] = static_cast<uint8_t>((four * 0x40100401u) >> 24);
    } else {
      uint64_t eight;
      memcpy(&eight, codes + 8 * b, sizeof eight);
      bytes[b] = static_cast<uint8_t>((eight * 0x8040201008040201u) >> 56);
    }
  }
}

// N(x - 3) .. N(x) and C(x), C(x + 1) before pixel x.
struct RunningValues {
  uint32_t n3, n2, n1, n0;
  uint32_t c0, c1;
};

// Bits: 1 or 2 bits a dot. Class: the dot size that is diffused (2-bit only; its code is
// Class + 1, larger codes come straight from the matrix).
template <uint32_t Bits, uint32_t Class, int F>
void DiffuseLine(const KernelSpan& span, const uint8_t* source, int32_t* errors,
                 const DiffusionThresholdCurves& curves, DiffusionSampleCache& cache) {
  constexpr int64_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  uint32_t* cells = reinterpret_cast<uint32_t*>(errors);  // sums wrap
  const int64_t x0 = span.x0;
  const int64_t end = x0 + span.width;
  const uint32_t firstByte = static_cast<uint32_t>(x0) >> kShift;
  if (span.width == 0 && firstByte < span.rowBytes) span.row[firstByte] = 0;

  MatrixCursor cursor(*span.matrix, span.offset, span.switchValue,
                      static_cast<int32_t>(firstByte * kDots));
  cursor.Skip(static_cast<uint64_t>(x0) % kDots);  // the dots before x0 have no use for theirs
  const SampleFacts& facts = KeptFacts<Bits, Class, F>(cache, span, curves);
  // Where the walk stays in one tile row, that row's entries serve every tile of it. Learning
  // them costs about as much as the codes of the row and a chunk, so the line must be longer for
  // it to pay.
  const bool rowLearnt = cache.boundsHold && cursor.StaysInRow() &&
                         cursor.Width() <= kRowBoundsWidth &&
                         static_cast<uint64_t>(span.width) > cursor.Width() + kChunkDots;
  if (rowLearnt) LearnRowBounds(cache, cursor.RowStart());
  ChunkDots chunk;
  // The dots of a chunk outside the span have thresholds too, which no decision uses.
  memset(chunk.thresholds, 0, sizeof chunk.thresholds);

  RunningValues line = {0, 0, 0, 0, cells[x0], cells[x0 + 1]};
  QuietStreak streak = {};

  // Pixels from x on while their samples' run key is Set (for kMixedSets: any key from 2 to
  // kMixedSets, and the pixel's dot picks the set), up to hi; returns where it stopped. base is
  // the chunk's dot 0. Unchecked, every pixel up to hi is known to have key Set (for kTones: key
  // kMidTones or kMixedSets).
  const auto run = [&]<int Set, bool Checked = true>(int64_t x, int64_t hi, int64_t base)->int64_t {
    constexpr int kSet = SetOfRun(Set);
    if constexpr (Set != kPaper) streak.length = 0;
    uint32_t n3 = line.n3, n2 = line.n2, n1 = line.n1, n0 = line.n0, c0 = line.c0, c1 = line.c1;
    // Copies: where a run is apart from the line's function, a byte stored could otherwise change
    // the values or pointers it reaches, for all the compiler knows. The printed dots are reached
    // from the codes' pointer too, which keeps a register free.
    uint8_t* const codesAt = chunk.matrixCodes;
    const uint8_t* const samples = source;
    uint32_t* const errorCells = cells;
    const SampleFacts& sampleFacts = facts;
    for (; x < hi; ++x) {
      const uint32_t sample = samples[x];
      if constexpr (Checked) {
        const uint8_t key = sampleFacts.run[sample];
        if (Set == kMixedSets ? key <= kMidTones || key > kMixedSets : key != Set) break;
      }
      const int64_t at = x - base;
      uint32_t code;
      if constexpr (Bits == 2 && Set == kPaper) {
        code = 0;  // a blank sample has no matrix code
      } else {
        code = codesAt[at];
      }
      errorCells[x - 3] = n3;  // final: no later pixel reaches it through the window
      const uint32_t ahead = errorCells[x + 2];
      Window w{n2, n1, n0, 0, c1, ahead};
      int32_t e = static_cast<int32_t>(sampleFacts.lv[sample] + c0);
      const bool printed = sampleFacts.printsFrom[sample][code] <= e;
      codesAt[at + kDecisionRing] = printed;  // chunk.printed[at]
      e = static_cast<int32_t>(static_cast<uint32_t>(e) -
                               (printed ? static_cast<uint32_t>(kFullInk) : 0));
      if constexpr (Set == kMixedSets || Set == kTones) {
        // Most mixed pixels are the majority (no dot below half ink, a dot above it), whose set
        // is the same for every sample.
        constexpr int kMajority = ChooseSet<F>(1, false);  // as for every folded level to 576
        if (Set == kTones && sampleFacts.run[sample] == kMidTones) {
          Spread<F, SetOfRun(kMidTones)>(w, errorCells, x, e);
        } else if (const int set = sampleFacts.set[sample][printed]; set == kMajority) [[likely]] {
          Spread<F, kMajority>(w, errorCells, x, e);
        } else {
          SpreadError<F>(w, errorCells, x, e, set);
        }
      } else {
        Spread<F, kSet>(w, errorCells, x, e);
      }
      n3 = w.nextM2;
      n2 = w.nextM1;
      n1 = w.next0;
      n0 = w.nextP1;
      c0 = w.current1;
      c1 = w.current2;

      if constexpr (Set == kPaper) {
        const bool quiet = (code | static_cast<uint32_t>(printed)) == 0;
        const bool same = static_cast<uint32_t>(e) == streak.error && ahead == streak.ahead;
        streak = {quiet ? (same ? streak.length + 1 : 1) : 0, static_cast<uint32_t>(e), ahead};
        if (streak.length >= kSettledStreak) {
          int64_t y = x + 1;
          // Sixteen dots at a time, then four, then one.
          const auto pass = [&]<int N>() {
            if (y + N > hi || !SettledGroup<Bits, N>(samples + y, errorCells + y + 2,
                                                     codesAt + (y - base), ahead)) {
              return false;
            }
            for (int64_t j = 0; j < N; j += 4) StoreU32x4(errorCells + y - 3 + j, U32x4{} + n3);
            y += N;
            return true;
          };
          while (pass.template operator()<16>()) {
          }
          while (pass.template operator()<4>()) {
          }
          while (y < hi && samples[y] == 0 && errorCells[y + 2] == ahead &&
                 (Bits == 2 || codesAt[y - base] == 0)) {
            errorCells[y - 3] = n3;
            ++y;
          }
          x = y - 1;
        }
      }
    }
    line = {n3, n2, n1, n0, c0, c1};
    return x;
  };
  // A chunk of mid tones alone, in a function of its own, whose loop has the registers to itself.
  const auto midTones = [&](int64_t base) __attribute__((noinline)) {
    return run.template operator()<kMidTones, false>(base, base + kChunkDots, base);
  };
  // Likewise a chunk of mid tones and mixed sets alone, whose pixels take their sets one by one
  // rather than run by run: a light or dark area changes between the two every few pixels.
  const auto tones = [&](int64_t base) __attribute__((noinline)) {
    return run.template operator()<kTones, false>(base, base + kChunkDots, base);
  };

  for (int64_t base = x0 / kChunkDots * kChunkDots; base < end; base += kChunkDots) {
    const int64_t lo = base > x0 ? base : x0;
    const int64_t hi = base + kChunkDots < end ? base + kChunkDots : end;
    const bool whole = hi - lo == kChunkDots;
    // A whole chunk on the learnt row reads its entries there and no thresholds.
    const uint64_t col = cursor.Column();
    if (rowLearnt && whole) {
      cursor.Skip(kChunkDots);
    } else {
      cursor.Take(chunk.thresholds + (lo - base), static_cast<uint32_t>(hi - lo));
    }
    chunk.Start(base);
    // The chunk's matrix codes ahead of its serial pass. 2 bits a dot, a blank sample has none, so
    // a blank chunk keeps its cleared codes.
    if (Bits == 1 || !AllBlank(source + lo, hi - lo)) {
      if (rowLearnt && whole) {
        MatrixCodesFromRow<Bits>(cache, col, source + lo, chunk.matrixCodes);
      } else if (cache.boundsHold) {
        // A chunk that the span does not fill takes blank samples outside it.
        const uint8_t* samples = source + lo;
        uint8_t part[kChunkDots];
        if (!whole) {
          memset(part, 0, sizeof part);
          memcpy(part + (lo - base), source + lo, static_cast<size_t>(hi - lo));
          samples = part;
        }
        MatrixCodesFromBounds<Bits>(cache, chunk.thresholds, samples, chunk.matrixCodes);
      } else if constexpr (Bits == 1) {
        for (int64_t x = lo; x < hi; ++x) {
          chunk.matrixCodes[x - base] = static_cast<uint8_t>(MatrixDot(
              chunk.thresholds[x - base], static_cast<uint32_t>(facts.amounts[source[x]])));
        }
      } else {
        for (int64_t i = 0; i < kChunkDots; i += 8) {
          SpreadThresholdLanes(chunk.thresholds + i, chunk.thresholdLanes + i);
        }
        for (int64_t x = lo; x < hi; ++x) {
          const uint8_t sample = source[x];
          chunk.matrixCodes[x - base] = static_cast<uint8_t>(MatrixCode(
              chunk.thresholdLanes[x - base], facts.amounts[sample], facts.codeLanes[sample]));
        }
      }
    }
    int64_t x = lo;
    if (whole && AllWithin(source + base, facts.midFirst, facts.midLast)) {
      x = midTones(base);
    } else if (whole && AllWithin(source + base, facts.tonesFirst, facts.tonesLast)) {
      x = tones(base);
    }
    while (x < hi) {
      switch (facts.run[source[x]]) {
        case 0:
          x = run.template operator()<0>(x, hi, base);
          break;
        case kMidTones:
          x = run.template operator()<kMidTones>(x, hi, base);
          break;
        case kPaper:
          x = run.template operator()<kPaper>(x, hi, base);
          break;
        default:
          x = run.template operator()<kMixedSets>(x, hi, base);
          break;
      }
    }
    PackChunk<Bits, Class>(chunk, span.row + (base >> kShift), (lo - base) >> kShift,
                           (hi - 1 - base) >> kShift, span.counts);
  }
  cells[end - 3] = line.n3;
  cells[end - 2] = line.n2;
  cells[end - 1] = line.n1;
}
}  // namespace

const DiffusionKernelFn DiffuseLineB1H1V1K5 = DiffuseLine<1, 0, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB1H1V1K6 = DiffuseLine<1, 0, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB1H2V1 = DiffuseLine<1, 0, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB1H4V1 = DiffuseLine<1, 0, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB1H1V2 = DiffuseLine<1, 0, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V1S0K5 = DiffuseLine<2, 0, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S1K5 = DiffuseLine<2, 1, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S2K5 = DiffuseLine<2, 2, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S0K6 = DiffuseLine<2, 0, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H1V1S1K6 = DiffuseLine<2, 1, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H1V1S2K6 = DiffuseLine<2, 2, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H2V1S0 = DiffuseLine<2, 0, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H2V1S1 = DiffuseLine<2, 1, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H2V1S2 = DiffuseLine<2, 2, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H4V1S0 = DiffuseLine<2, 0, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H4V1S1 = DiffuseLine<2, 1, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H4V1S2 = DiffuseLine<2, 2, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H1V2S0 = DiffuseLine<2, 0, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V2S1 = DiffuseLine<2, 1, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V2S2 = DiffuseLine<2, 2, kFamilyTall2>;

}  // namespace zav

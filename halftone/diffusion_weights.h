// The weight sets of the diffusion kernel, and how a pixel's error is spread with them.
//
// Weights are in 32nds of the spread error, each a sum of 8, 4, 2 and 1, which stand for e >> 2,
// e >> 3, e >> 4 and e >> 5 taken of e one by one; the remainder of the rounding goes nowhere.
// Each family has six sets: the pixel's level folded about half ink and whether the pixel is the
// minority choose one.
//
// Included by the line driver alone (diffusion_kernel.cpp): the spreading runs once a pixel, and
// its bodies stay in the driver's unit, where the compiler folds them into the serial pass.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <utility>

#include "halftone/diffusion_kernel.h"

namespace zav::diffusion {

inline constexpr int kNextFirst = -15;  // next-line offsets -15..+1
inline constexpr int kNextTaps = 17;
inline constexpr int kCurrentTaps = 15;  // current-line offsets +1..+15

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

// A family's six sets, by what chooses them (F the folded level, 0 .. 8188): F = 0 (paper, solid);
// F > 576; F <= 576 and not the minority; the minority at F 321 .. 576, 129 .. 320 and 1 .. 128.
// Mode 6 has no set of the majority: that spreads with the set of F > 576.
enum WeightSetId : int {
  kSetBare,
  kSetMid,
  kSetMajority,
  kSetMinority576,
  kSetMinority320,
  kSetMinority128,
};
inline constexpr int kWeightSets = 6;

// How the folded level F and the minority flag pick a set.
enum class SetChoice { Mode5, Mode6 };

struct WeightFamily {
  WeightSet sets[kWeightSets];  // by WeightSetId
  SetChoice choice;
};

inline constexpr WeightSet W{};

inline constexpr WeightFamily kSquareMode5 = {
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

inline constexpr WeightFamily kSquareMode6 = {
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
     W,  // kSetMajority: never chosen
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
inline constexpr WeightSet kFlatSpread = W.Next(-15, 0, 1).Current(1, 15, 1);

inline constexpr WeightFamily kWide2 = {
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

inline constexpr WeightFamily kWide4 = {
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

inline constexpr WeightFamily kTall2 = {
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

// The families by the resolution ratio and, at equal resolutions, the halftone mode; a kernel
// member names its family by its place here.
inline constexpr const WeightFamily* kFamilies[] = {&kSquareMode5, &kSquareMode6, &kWide2, &kWide4,
                                                    &kTall2};
enum FamilyId : int { kFamilySquare5, kFamilySquare6, kFamilyWide2, kFamilyWide4, kFamilyTall2 };

constexpr bool SumsAre(const WeightFamily& family, const uint32_t (&totals)[kWeightSets]) {
  for (int s = 0; s < kWeightSets; ++s) {
    if (family.sets[s].Total() != totals[s]) return false;
  }
  return true;
}
static_assert(SumsAre(kSquareMode5, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kSquareMode6, {29, 32, 0, 32, 32, 31}));
static_assert(SumsAre(kWide2, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kWide4, {29, 32, 32, 32, 32, 31}));
static_assert(SumsAre(kTall2, {29, 32, 32, 32, 32, 31}));
static_assert(kSquareMode5.sets[kSetMinority128].Reach() == 9 &&
              kSquareMode6.sets[kSetMinority128].Reach() == 10);
static_assert(kWide2.sets[kSetMinority128].Reach() == kDiffusionReach &&
              kTall2.sets[kSetMinority128].Reach() == 8);
static_assert(kSquareMode5.sets[kSetBare].WithinWindow() && !kWide2.sets[kSetBare].WithinWindow());

// The four terms of one spread error e, as wrapping words: weights 8, 4, 2 and 1 stand for them.
struct Terms {
  uint32_t quarter, eighth, sixteenth, thirtySecond;  // e >> 2, e >> 3, e >> 4, e >> 5
  explicit Terms(int32_t e)
      : quarter(static_cast<uint32_t>(e >> 2)),
        eighth(static_cast<uint32_t>(e >> 3)),
        sixteenth(static_cast<uint32_t>(e >> 4)),
        thirtySecond(static_cast<uint32_t>(e >> 5)) {}
  template <uint8_t Weight>
  uint32_t Of() const {
    return (Weight & 8 ? quarter : 0) + (Weight & 4 ? eighth : 0) + (Weight & 2 ? sixteenth : 0) +
           (Weight & 1 ? thirtySecond : 0);
  }
};

// The running values while pixel x is spread: the next line's N(x - 2) .. N(x + 1) and the
// current line's C(x + 1), C(x + 2). The row sees one finished cell and one loaded cell a pixel.
struct Window {
  uint32_t nextM2, nextM1, next0, nextP1;
  uint32_t current1, current2;
};

template <int Family, int Set, int Offset>
[[gnu::always_inline]] inline void AddNext(Window& window, uint32_t* cells, int64_t x,
                                           const Terms& terms) {
  constexpr uint8_t kWeight = kFamilies[Family]->sets[Set].next[Offset - kNextFirst];
  if constexpr (kWeight != 0) {
    const uint32_t share = terms.Of<kWeight>();
    if constexpr (Offset == -2) {
      window.nextM2 += share;
    } else if constexpr (Offset == -1) {
      window.nextM1 += share;
    } else if constexpr (Offset == 0) {
      window.next0 += share;
    } else if constexpr (Offset == 1) {
      window.nextP1 += share;
    } else {
      cells[x + Offset] +=
          share;  // behind the window: the cell already holds the next line's error
    }
  }
}

template <int Family, int Set, int Offset>
[[gnu::always_inline]] inline void AddCurrent(Window& window, uint32_t* cells, int64_t x,
                                              const Terms& terms) {
  constexpr uint8_t kWeight = kFamilies[Family]->sets[Set].current[Offset - 1];
  if constexpr (kWeight != 0) {
    const uint32_t share = terms.Of<kWeight>();
    if constexpr (Offset == 1) {
      window.current1 += share;
    } else if constexpr (Offset == 2) {
      window.current2 += share;
    } else {
      cells[x + Offset] += share;  // ahead of the window: not loaded yet
    }
  }
}

template <int Family, int Set, size_t... NextTap, size_t... CurrentTap>
[[gnu::always_inline]] inline void SpreadSet(Window& window, uint32_t* cells, int64_t x,
                                             const Terms& terms, std::index_sequence<NextTap...>,
                                             std::index_sequence<CurrentTap...>) {
  (AddNext<Family, Set, static_cast<int>(NextTap) + kNextFirst>(window, cells, x, terms), ...);
  (AddCurrent<Family, Set, static_cast<int>(CurrentTap) + 1>(window, cells, x, terms), ...);
}

template <int Family, int Set>
[[gnu::always_inline]] inline void Spread(Window& window, uint32_t* cells, int64_t x, int32_t e) {
  SpreadSet<Family, Set>(window, cells, x, Terms(e), std::make_index_sequence<kNextTaps>{},
                         std::make_index_sequence<kCurrentTaps>{});
}

template <int Family>
[[gnu::always_inline]] constexpr int ChooseSet(int32_t folded, bool minority) {
  if (folded == 0) return kSetBare;
  if constexpr (kFamilies[Family]->choice == SetChoice::Mode5) {
    if (folded > 576) return kSetMid;
    if (!minority) return kSetMajority;
    if (folded > 320) return kSetMinority576;
    return folded > 128 ? kSetMinority320 : kSetMinority128;
  } else {
    if (!minority || folded > 576) return kSetMid;
    if (folded > 320) return kSetMinority576;
    return folded < 129 ? kSetMinority128 : kSetMinority320;
  }
}

template <int Family>
[[gnu::always_inline]] inline void SpreadError(Window& window, uint32_t* cells, int64_t x,
                                               int32_t e, int set) {
  switch (set) {
    case kSetBare:
      Spread<Family, kSetBare>(window, cells, x, e);
      break;
    case kSetMid:
      Spread<Family, kSetMid>(window, cells, x, e);
      break;
    case kSetMajority:
      Spread<Family, kSetMajority>(window, cells, x, e);
      break;
    case kSetMinority576:
      Spread<Family, kSetMinority576>(window, cells, x, e);
      break;
    case kSetMinority320:
      Spread<Family, kSetMinority320>(window, cells, x, e);
      break;
    default:
      Spread<Family, kSetMinority128>(window, cells, x, e);
      break;
  }
}

}  // namespace zav::diffusion

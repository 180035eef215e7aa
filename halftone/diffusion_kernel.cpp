#include "halftone/diffusion_kernel.h"

#include <string.h>

#include <utility>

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
[[gnu::always_inline]] inline int ChooseSet(int32_t folded, bool minority) {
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

constexpr uint32_t kThresholdChunk = 64;

// Settled paper is passed over a long run of dots where it can, else a short one; runs start on a
// multiple of the short run, so they cover whole bytes.
constexpr int64_t kSettledRun = 8;
constexpr int64_t kLongSettledRun = 32;

// Run more dots of settled paper: blank samples, the same cell ahead of each, and (1 bit a dot)
// a matrix that leaves the paper's amount alone.
template <uint32_t Bits, int64_t Run>
bool SettledRun(const uint8_t* samples, const uint32_t* ahead, const uint16_t* thresholds,
                uint32_t value, uint32_t amount) {
  uint64_t blank = 0;
  for (int64_t i = 0; i < Run; i += 8) {
    uint64_t eight;
    memcpy(&eight, samples + i, sizeof eight);
    blank |= eight;
  }
  uint32_t differs = 0;
  for (int64_t i = 0; i < Run; ++i) {
    differs |= ahead[i] ^ value;
    if constexpr (Bits == 1) differs |= MatrixDot(thresholds[i], amount);
  }
  return (blank | differs) == 0;
}

// The running values left by a paper pixel, the cell it met ahead, and its position.
struct Settled {
  Window values;
  uint32_t ahead;
  int64_t x;

  // One test of all seven values: paper whose errors still move would mislead a test for each.
  bool Same(const Settled& o) const {
    const uint32_t differs = (values.nextM2 ^ o.values.nextM2) | (values.nextM1 ^ o.values.nextM1) |
                             (values.next0 ^ o.values.next0) | (values.nextP1 ^ o.values.nextP1) |
                             (values.current1 ^ o.values.current1) |
                             (values.current2 ^ o.values.current2) | (ahead ^ o.ahead);
    return differs == 0;
  }
};

// 1 when a < b, else 0, by the sign of the exact difference: the loop's decisions stay
// arithmetic, and a pixel's dot costs no branch the data could mislead.
constexpr uint32_t Below(int32_t a, int32_t b) {
  return static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} - int64_t{b}) >> 63);
}

uint32_t LevelOf(uint8_t sample, uint32_t levels) { return sample < levels ? sample : levels - 1; }

// What a sample value brings to a pixel, whatever the matrix and the errors: worked out once a
// call for all 256 values, so that a pixel reads one entry.
struct SampleFacts {
  uint32_t amounts[3];  // the level's cumulative amounts (1 bit a dot: amounts[0] alone)
  uint32_t lv;          // the diffused amount as a level, 0 below 8
  int32_t curve[2];     // curves A and B at the level
  int32_t folded;       // the level folded about half ink
  uint32_t upper;       // 1 from half ink on, where a hole is the minority
  uint32_t blank;       // 0 for a blank sample (2 bits a dot: no matrix code), else all ones
};

template <uint32_t Bits, uint32_t Class>
void LearnSamples(SampleFacts (&facts)[256], const KernelSpan& span,
                  const DiffusionThresholdCurves& curves) {
  for (uint32_t sample = 0; sample < 256; ++sample) {
    SampleFacts& f = facts[sample];
    const uint32_t at = LevelOf(static_cast<uint8_t>(sample), span.levels);
    const uint32_t* level = span.amounts + uint64_t{at} * (Bits == 2 ? 3 : 1);
    for (uint32_t j = 0; j < 3; ++j) f.amounts[j] = Bits == 2 || j == 0 ? level[j] : 0;
    const uint32_t amount = f.amounts[Bits == 2 ? Class : 0];
    f.lv = amount * 4 & (0u - static_cast<uint32_t>(amount >= 8));  // below 8: none
    const uint32_t index = (f.lv + 32) >> 6;
    const uint32_t k = index < kCurveLevels ? index : kCurveLevels - 1;
    f.curve[0] = curves.curve[0][k];
    f.curve[1] = curves.curve[1][k];
    f.upper = f.lv >= static_cast<uint32_t>(kHalfInk) ? 1 : 0;
    f.folded = f.upper != 0 ? kFullInk - static_cast<int32_t>(f.lv) : static_cast<int32_t>(f.lv);
    f.blank = sample == 0 ? 0 : ~0u;
  }
}

// Bits: 1 or 2 bits a dot. Class: the dot size that is diffused (2-bit only; its code is
// Class + 1, larger codes come straight from the matrix).
template <uint32_t Bits, uint32_t Class, int F>
void DiffuseLine(const KernelSpan& span, const uint8_t* source, int32_t* errors,
                 const DiffusionThresholdCurves& curves) {
  constexpr uint32_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  constexpr uint32_t kDiffused = Class + 1;
  uint32_t* cells = reinterpret_cast<uint32_t*>(errors);  // sums wrap
  const int64_t x0 = span.x0;
  const int64_t end = x0 + span.width;
  const uint32_t firstByte = static_cast<uint32_t>(x0) >> kShift;
  if (span.width == 0 && firstByte < span.rowBytes) span.row[firstByte] = 0;

  MatrixCursor cursor(*span.matrix, span.offset, span.switchValue,
                      static_cast<int32_t>(firstByte * kDots));
  cursor.Skip(static_cast<uint64_t>(x0) % kDots);  // the dots before x0 have no use for theirs
  // Held apart from the error cells they could alias, so the loop keeps them in registers.
  uint8_t* const row = span.row;
  SampleFacts facts[256];
  LearnSamples<Bits, Class>(facts, span, curves);
  uint32_t dots1 = 0, dots2 = 0, dots3 = 0;  // in registers: an indexed count would chain stores
  uint16_t thresholds[kThresholdChunk];
  uint32_t taken = 0;
  uint32_t used = 0;

  // N(x - 3) .. N(x) and C(x), C(x + 1) before pixel x.
  uint32_t n3 = 0, n2 = 0, n1 = 0, n0 = 0;
  uint32_t c0 = cells[x0], c1 = cells[x0 + 1];
  uint32_t byte = 0;
  Settled settled = {{}, 0, x0 - 2};
  for (int64_t x = x0; x < end; ++x) {
    if (used == taken) {
      const int64_t left = end - x;
      taken = left < kThresholdChunk ? static_cast<uint32_t>(left) : kThresholdChunk;
      cursor.Take(thresholds, taken);
      used = 0;
    }
    const uint32_t t = thresholds[used++];

    cells[x - 3] = n3;  // final: no later pixel reaches it through the window
    const uint32_t ahead = cells[x + 2];
    Window w{n2, n1, n0, 0, c1, ahead};

    const uint32_t sample = source[x];
    const SampleFacts& f = facts[sample];
    const uint32_t amount = f.amounts[Bits == 2 ? Class : 0];
    const uint32_t lv = f.lv;
    int32_t e = static_cast<int32_t>(lv + c0);

    // The matrix's own code of the pixel: 1-bit, whether it prints; 2-bit, how many sizes it
    // prints, none for a blank sample. Decisions are selects, so the loop does not branch on them.
    uint32_t code;
    if constexpr (Bits == 1) {
      code = Below(f.curve[MatrixDot(t, amount)], e);
    } else {
      const uint32_t matrixCode =
          (MatrixDot(t, f.amounts[0]) + MatrixDot(t, f.amounts[1]) + MatrixDot(t, f.amounts[2])) &
          f.blank;
      const uint32_t diffused = Below(f.curve[matrixCode == kDiffused ? 1 : 0], e) * kDiffused;
      code = matrixCode > kDiffused ? matrixCode : diffused;
    }
    const uint32_t bit = static_cast<uint32_t>(x) % kDots;
    const uint32_t printed = code != 0 ? 1 : 0;
    dots1 += code == 1 ? 1 : 0;
    if constexpr (Bits == 2) {
      dots2 += code == 2 ? 1 : 0;
      dots3 += code == 3 ? 1 : 0;
    }
    e = static_cast<int32_t>(static_cast<uint32_t>(e) - printed * static_cast<uint32_t>(kFullInk));
    byte |= code << (Bits * (kDots - 1 - bit));

    // Fold about half ink: above it a hole is the minority.
    const bool minority = printed != f.upper;
    SpreadError<F>(w, cells, x, e, ChooseSet<F>(f.folded, minority));
    n3 = w.nextM2;
    n2 = w.nextM1;
    n1 = w.next0;
    n0 = w.nextP1;
    c0 = w.current1;
    c1 = w.current2;

    if (bit == kDots - 1 || x + 1 == end) {
      row[static_cast<uint64_t>(x) >> kShift] = static_cast<uint8_t>(byte);
      byte = 0;
    }

    // Paper whose errors have settled: a blank pixel that the matrix leaves alone, meeting the
    // same cell ahead, that leaves the running values as the pixel before it left them. Every
    // such pixel after it does the same, so it only finishes its cell and its byte.
    if constexpr (kFamilies[F]->sets[0].WithinWindow()) {
      const uint32_t matrixDot = Bits == 1 ? MatrixDot(t, amount) : 0;
      if ((sample | lv | code | matrixDot) == 0) {
        const Settled now = {{n3, n2, n1, n0, c0, c1}, ahead, x};
        if (now.Same(settled) & (settled.x == x - 1)) {
          int64_t y = x + 1;
          while (y < end && source[y] == 0 && cells[y + 2] == ahead) {
            if (used == taken) {
              const int64_t left = end - y;
              taken = left < kThresholdChunk ? static_cast<uint32_t>(left) : kThresholdChunk;
              cursor.Take(thresholds, taken);
              used = 0;
            }
            // A whole run of settled bytes at once; the byte before it is already written.
            const auto passes = [&]<int64_t Run>() {
              if (end - y < Run || taken - used < Run ||
                  !SettledRun<Bits, Run>(source + y, cells + y + 2, thresholds + used, ahead,
                                         amount)) {
                return false;
              }
              for (int64_t j = 0; j < Run; ++j) cells[y - 3 + j] = n3;
              memset(row + (static_cast<uint64_t>(y) >> kShift), 0, Run / kDots);
              used += Run;
              y += Run;
              return true;
            };
            if (y % kSettledRun == 0 && (passes.template operator()<kLongSettledRun>() ||
                                         passes.template operator()<kSettledRun>())) {
              continue;
            }
            if (Bits == 1 && MatrixDot(thresholds[used], amount) != 0) break;
            ++used;
            cells[y - 3] = n3;
            if (static_cast<uint32_t>(y) % kDots == kDots - 1 || y + 1 == end) {
              row[static_cast<uint64_t>(y) >> kShift] = static_cast<uint8_t>(byte);
              byte = 0;
            }
            ++y;
          }
          x = y - 1;
        }
        settled = now;
      }
    }
  }
  cells[end - 3] = n3;
  cells[end - 2] = n2;
  cells[end - 1] = n1;
  span.counts[1] += dots1;
  span.counts[2] += dots2;
  span.counts[3] += dots3;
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

// The generator of a separation walk: one line-random state a unit, the jitter base that each unit
// draws from it, and the jumps that skip or draw many units at once.
#pragma once

#include <stdint.h>

#include "core/vector.h"
#include "separation/output.h"
#include "tables/line_random.h"

namespace zav {

// Bit of the output x that pairs a unit with the one before it: pairs of output pixels in Row,
// Block and Direct, single output pixels in Halve.
inline constexpr uint32_t kPairedBit = 2;
inline constexpr uint32_t kHalvePairedBit = 1;
inline constexpr uint32_t kOppositeHalf = 0x80;

// The state n steps on: n steps of s -> m s + c are one step of s -> M s + C, built by squaring.
constexpr uint32_t JumpLineRandom(uint32_t s, uint64_t n) {
  uint32_t totalMultiplier = 1, totalIncrement = 0;
  uint32_t multiplier = kLineRandomMultiplier, increment = kLineRandomIncrement;
  for (; n != 0; n >>= 1) {
    if (n & 1) {
      totalMultiplier *= multiplier;
      totalIncrement = totalIncrement * multiplier + increment;
    }
    increment *= multiplier + 1;
    multiplier *= multiplier;
  }
  return s * totalMultiplier + totalIncrement;
}

// Units drawn by one Dither::Draw; a multiple of 4.
inline constexpr int kMaxDrawn = kChunkPixels / 2;
static_assert(kMaxDrawn % 4 == 0);

// Unit j's state is s * multiplier[j] + increment[j], for j up to kMaxDrawn.
struct DrawSteps {
  uint32_t multiplier[kMaxDrawn + 1];
  uint32_t increment[kMaxDrawn + 1];
};
constexpr DrawSteps StepsOfDraw() {
  DrawSteps steps{};
  for (int j = 0; j <= kMaxDrawn; ++j) {
    steps.increment[j] = JumpLineRandom(0, static_cast<uint64_t>(j));
    steps.multiplier[j] = JumpLineRandom(1, static_cast<uint64_t>(j)) - steps.increment[j];
  }
  return steps;
}
inline constexpr DrawSteps kDrawSteps = StepsOfDraw();

// The kernel's generator and the jitter bases it hands out.
class Dither {
 public:
  explicit Dither(uint32_t seed) : s_(seed), held_(NewBase(seed)) {}

  // The unit at output x draws a new base when x has the paired bit clear, else takes the held
  // base in the opposite half, so two units of a pair lie 128 apart in the jitter range.
  uint32_t Base(int64_t x, uint32_t pairedBit) {
    if ((static_cast<uint64_t>(x) & pairedBit) == 0) {
      held_ = NewBase(s_);
      return held_;
    }
    return held_ ^ kOppositeHalf;
  }
  uint32_t state() const { return s_; }
  uint32_t SmoothAddend() const { return SmoothAddend(s_); }
  // The smoothing addend of a state drawn earlier.
  static constexpr uint32_t SmoothAddend(uint32_t state) { return (state >> 20) & 1; }
  void Advance() { s_ = NextLineRandom(s_); }
  // What Base and Advance leave after `units` units at x, x + 2, ...: the paired bit alternates
  // from unit to unit, so only the last unit that draws a base matters.
  void Skip(int64_t x, int64_t units, uint32_t pairedBit) {
    if (units <= 0) return;
    const uint64_t last = static_cast<uint64_t>(x + 2 * (units - 1));
    const int64_t drawing = (last & pairedBit) == 0 ? units - 1 : units - 2;
    if (drawing >= 0) held_ = NewBase(JumpLineRandom(s_, static_cast<uint64_t>(drawing)));
    s_ = JumpLineRandom(s_, static_cast<uint64_t>(units));
  }
  // The bases and states of units 0..units-1 at x, x + step, ... where the paired bit alternates
  // from unit to unit, as Base, state and Advance unit by unit give them, and the generator after
  // them. Four states at a time: unit j's is s M_j + C_j, and a unit that does not draw takes the
  // base of the unit before in the opposite half.
  [[gnu::always_inline]] void Draw(int64_t x, int units, uint32_t pairedBit,
                                   uint32_t (&base)[kMaxDrawn], uint32_t (&state)[kMaxDrawn]) {
    if (units <= 0) return;
    const bool firstDraws = (static_cast<uint64_t>(x) & pairedBit) == 0;
    U32x4 before = U32x4{0, 0, 0, held_};  // lane 3: the base of the unit before unit 0
    for (int j = 0; j < units; j += 4) {
      const U32x4 s =
          s_ * LoadU32x4(&kDrawSteps.multiplier[j]) + LoadU32x4(&kDrawSteps.increment[j]);
      const U32x4 drawn = (s >> 24) & 0xFEu;  // NewBase of every lane
      // Lanes 0 and 2 draw when unit 0 does, else lanes 1 and 3.
      const U32x4 b = firstDraws ? __builtin_shufflevector(before, drawn, 4, 4, 6, 6)
                                 : __builtin_shufflevector(before, drawn, 3, 5, 5, 7);
      StoreU32x4(&state[j], s);
      StoreU32x4(&base[j], b ^ (firstDraws ? U32x4{0, kOppositeHalf, 0, kOppositeHalf}
                                           : U32x4{kOppositeHalf, 0, kOppositeHalf, 0}));
      before = drawn;
    }
    const int last = units - 1;
    const bool lastDraws = ((last & 1) == 0) == firstDraws;
    if (lastDraws || last > 0) held_ = NewBase(state[lastDraws ? last : last - 1]);
    s_ = s_ * kDrawSteps.multiplier[units] + kDrawSteps.increment[units];
  }

 private:
  static constexpr uint32_t NewBase(uint32_t s) { return (s >> 24) & 0xFE; }
  uint32_t s_;
  uint32_t held_;
};

}  // namespace zav

// What the diffusion kernel knows of each sample value ahead of the pixels: its level, the
// weight sets it spreads with, the run key that groups it with its neighbours, and the least error
// that prints for each matrix code. A plane's cache keeps them from line to line.
//
// Included by the line driver alone (diffusion_kernel.cpp).
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/bytes.h"
#include "halftone/diffusion_codes.h"
#include "halftone/diffusion_kernel.h"
#include "halftone/diffusion_weights.h"

namespace zav::diffusion {

// The run key of mid tones, far from paper and solid, which spread with kSetMid whatever the dot.
inline constexpr uint8_t kMidTones = kSetMid;
// The run key of samples whose weight set depends on whether the pixel prints.
inline constexpr uint8_t kMixedSets = kWeightSets;
// The run key of blank samples of no amount, where settled paper is passed over (kSetBare).
inline constexpr uint8_t kPaper = kMixedSets + 1;
// Not a run key: what runs a chunk whose samples are all mid tones or of mixed sets.
inline constexpr uint8_t kTones = kPaper + 1;
// The weight set a run key spreads with: paper spreads with kSetBare.
constexpr int SetOfRun(int key) { return key == kPaper ? kSetBare : key; }
static_assert(kMixedSets == 6 && kPaper == 7 && kTones == 8);

// A range of samples that holds none: its first lies above its last.
inline constexpr uint8_t kNoneFirst = 1;
inline constexpr uint8_t kNoneLast = 0;

// The least error that prints where the matrix has printed a larger size: every error.
inline constexpr int32_t kEveryError = INT32_MIN;
// The least error that exceeds a threshold of the curves, which stay far below the top.
constexpr int32_t LeastAbove(int32_t threshold) {
  return threshold < INT32_MAX ? threshold + 1 : INT32_MAX;
}

// The facts of every sample value.
template <uint32_t Bits, uint32_t Class, int Family>
void LearnSamples(SampleFacts& facts, const KernelSpan& span,
                  const DiffusionThresholdCurves& curves) {
  for (uint32_t sample = 0; sample < kSampleValues; ++sample) {
    const uint32_t levelIndex = LevelOf(static_cast<uint8_t>(sample), span.levels);
    const uint32_t* level =
        span.amounts + uint64_t{levelIndex} * (Bits == 2 ? kAmountsPerLevel : 1);
    const uint32_t amount = level[Bits == 2 ? Class : 0];
    // Below 8 the amount is none.
    const uint32_t inkLevel = amount * 4 & (0u - static_cast<uint32_t>(amount >= 8));
    facts.inkLevel[sample] = inkLevel;
    const uint32_t index = (inkLevel + 32) >> 6;
    const uint32_t k = index < kCurveLevels ? index : kCurveLevels - 1;  // the curves' entry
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
      facts.codeLanes[sample] = sample == 0 ? kNoCodeLanes : kLanes;
    }
    // Fold about half ink: above it a hole is the minority.
    const bool upper = inkLevel >= static_cast<uint32_t>(kHalfInk);
    const int32_t folded =
        upper ? kFullInk - static_cast<int32_t>(inkLevel) : static_cast<int32_t>(inkLevel);
    uint8_t(&set)[2] = facts.set[sample];
    for (uint32_t printed = 0; printed < 2; ++printed) {  // 0: no dot, 1: a dot
      set[printed] = static_cast<uint8_t>(ChooseSet<Family>(folded, (printed != 0) != upper));
    }
    facts.run[sample] = set[0] == set[1] ? set[0] : kMixedSets;
    if (kFamilies[Family]->sets[kSetBare].WithinWindow() && sample == 0 && inkLevel == 0) {
      facts.run[sample] = kPaper;
    }
  }
  // The first run of mid-tone samples, or none.
  uint32_t first = 0;
  while (first < kSampleValues && facts.run[first] != kMidTones) ++first;
  uint32_t end = first;
  while (end < kSampleValues && facts.run[end] == kMidTones) ++end;
  facts.midFirst = first < kSampleValues ? static_cast<uint8_t>(first) : kNoneFirst;
  facts.midLast = first < kSampleValues ? static_cast<uint8_t>(end - 1) : kNoneLast;
  // And the samples around them that are mid tones or of mixed sets.
  const auto tone = [&](uint32_t s) {
    return facts.run[s] == kMidTones || facts.run[s] == kMixedSets;
  };
  while (first > 0 && first < kSampleValues && tone(first - 1)) --first;
  while (end < kSampleValues && tone(end)) ++end;
  facts.tonesFirst = first < kSampleValues ? static_cast<uint8_t>(first) : kNoneFirst;
  facts.tonesLast = first < kSampleValues ? static_cast<uint8_t>(end - 1) : kNoneLast;
}

// The cache's facts, learnt afresh unless this member learnt them from the span's amounts.
template <uint32_t Bits, uint32_t Class, int Family>
SampleFacts& KeptFacts(DiffusionSampleCache& cache, const KernelSpan& span,
                       const DiffusionThresholdCurves& curves) {
  constexpr uint32_t kMember = Bits << 8 | Class << 4 | static_cast<uint32_t>(Family);
  static_assert(kMember != kNoMember);
  const uint32_t levels = span.levels < kSampleValues ? span.levels : kSampleValues;
  const uint64_t bytes = uint64_t{levels} * (Bits == 2 ? kAmountsPerLevel : 1) * sizeof(uint32_t);
  if (cache.member != kMember || cache.levels != levels ||
      !SameBytes(cache.amounts, span.amounts, bytes)) {
    cache.member = kMember;
    cache.levels = levels;
    memcpy(cache.amounts, span.amounts, bytes);
    LearnSamples<Bits, Class, Family>(cache.facts, span, curves);
    cache.boundsHold = LearnSampleBounds<Bits>(cache, span);
  }
  return cache.facts;
}

}  // namespace zav::diffusion

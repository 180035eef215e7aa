// Text-like bands, and the walk with no shortcut for colours that lie on nodes, to hold the
// shortcuts to.
#pragma once

#include <stdint.h>

#include <random>
#include <vector>

#include "separation/kernel.h"
#include "separation/walk.h"

namespace zav {

// The same step with no promise that a run may repeat what it wrote: the walk then looks every
// unit up.
template <class Step>
struct EveryUnitLookedUp : Step {
  using Step::Step;
  static constexpr bool kStateless = false;
};

enum class WalkRole { Row, Block, Direct };

// A member with its shortcuts and the same member without them.
struct ShortcutPairing {
  const char* what;
  WalkRole role;
  int planes;
  SeparateLineFn shortcut;
  SeparateLineFn reference;
};

template <class Look, class Step, int Planes>
ShortcutPairing Pair(const char* what, WalkRole role) {
  using Slow = EveryUnitLookedUp<Step>;
  switch (role) {
    case WalkRole::Row:
      return {what, role, Planes, Member<WalkRow<Look, Step>, Planes>,
              Member<WalkRow<Look, Slow>, Planes>};
    case WalkRole::Block:
      return {what, role, Planes, Member<WalkBlock<Look, Step>, Planes>,
              Member<WalkBlock<Look, Slow>, Planes>};
    case WalkRole::Direct:
      break;
  }
  return {what, role, Planes, Member<WalkDirect<Look, Step>, Planes>,
          Member<WalkDirect<Look, Slow>, Planes>};
}

// The first byte at which two outputs differ, or -1.
inline int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return int64_t(i);
  return a.size() == b.size() ? -1 : int64_t(a.size() < b.size() ? a.size() : b.size());
}

inline std::vector<uint32_t> TextScalesOf(WalkRole role) {
  return role == WalkRole::Row ? std::vector<uint32_t>{2, 4} : std::vector<uint32_t>{1, 2, 3, 4};
}

// Runs of 1 to 40 pixels, now and then of 150, each of a colour from the palette. The second line
// mostly repeats the first, as text does, and here and there takes the pixel before instead, as
// a slanted stroke does.
template <class HostPixel>
std::vector<std::vector<HostPixel>> TextBand(std::mt19937& rng,
                                             const std::vector<HostPixel>& palette, int width,
                                             int lines) {
  std::vector<std::vector<HostPixel>> rows(static_cast<size_t>(lines));
  while (rows[0].size() < size_t(width)) {
    const HostPixel colour = palette[rng() % palette.size()];
    const size_t run = rng() % 16 == 0 ? 150 : 1 + rng() % 40;
    for (size_t k = 0; k < run && rows[0].size() < size_t(width); ++k) rows[0].push_back(colour);
  }
  for (size_t l = 1; l < rows.size(); ++l) {
    rows[l] = rows[0];
    for (size_t x = 1; x < rows[l].size(); ++x)
      if (rng() % 23 == 0) rows[l][x] = rows[0][x - 1];
  }
  return rows;
}

}  // namespace zav

// The three-channel low-ink step (separation/low_ink.h): the re-look-up is a two-sample look-up
// whose offset starts at 192 and halves before each one (96, 48, ...); every step records its
// key.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/low_ink.h"
#include "separation/node.h"

namespace zav {

struct ThreeLowInkRelook {
  static constexpr int32_t kFirstOffset = 192;
  static constexpr int kOffsetShift = 1;
  template <class Look>
  [[gnu::always_inline]] static Node<Look::kWords> Again(const Look& look, const Pixel<3>& key,
                                                         uint32_t offset) {
    return look.Pair(key, offset, 0);
  }
};

template <class Look>
using ThreeLowInk = LowInkStep<Look, ThreeLowInkRelook, LowInkKey::Means>;

}  // namespace zav

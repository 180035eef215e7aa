// The four-channel low-ink step (separation/low_ink.h): the re-look-up is a four-sample look-up
// whose offset starts at 64 and is quartered before each one (16, 4, 1, then 0). What a uniform
// block records for the next comparison is the member's LowInkKey.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/low_ink.h"
#include "separation/node.h"

namespace zav {

// Block and Direct members of the low-ink family record their means up to nine planes and their
// top-left pixel from ten on; Halve members always record their means.
constexpr LowInkKey FourLowInkBlockKey(int planes) {
  return planes <= 9 ? LowInkKey::Means : LowInkKey::TopLeft;
}

struct FourLowInkRelook {
  static constexpr int32_t kFirstOffset = 64;
  static constexpr int kOffsetShift = 2;
  template <class Look>
  [[gnu::always_inline]] static Node<Look::kWords> Again(const Look& look, const Pixel<4>& key,
                                                         uint32_t offset) {
    return look.Quad(key, offset, 0);
  }
};

template <class Look, LowInkKey Key>
using FourLowInk = LowInkStep<Look, FourLowInkRelook, Key>;

}  // namespace zav

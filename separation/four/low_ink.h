// The four-channel low-ink step (separation/low_ink.h): the re-look-up is the four-sample look-up,
// its offset 64 quartered before each one (16, 4, 1, then 0). What a uniform block records for
// the next comparison is the member's LowInkKey.
#pragma once

#include "separation/low_ink.h"

namespace zav {

// Block and Direct members of the low-ink family record their means up to nine planes and their
// top-left pixel from ten on; Halve members always record their means.
constexpr LowInkKey FourLowInkBlockKey(int planes) {
  return planes <= 9 ? LowInkKey::Means : LowInkKey::TopLeft;
}

template <class Look, LowInkKey Key>
using FourLowInk = LowInkStep<Look, &Look::Quad, 64, 2, Key>;

}  // namespace zav

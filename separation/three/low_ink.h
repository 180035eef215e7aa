// The three-channel low-ink step (separation/low_ink.h): the re-look-up is the two-sample look-up,
// its offset 192 halved before each one (96, 48, ...); every step records its key.
#pragma once

#include "separation/low_ink.h"

namespace zav {

template <class Look>
using ThreeLowInk = LowInkStep<Look, &Look::Pair, 192, 1, LowInkKey::Means>;

}  // namespace zav

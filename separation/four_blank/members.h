// The blank-clearing four-channel kernel members, one per role and plane count (4 to 12): the
// four-channel walks with blank clearing of the ink-10 plane (clear_blank_ink.h), alone or after
// the low-ink step. There is no Halve member: creation never combines blank clearing with one
// output pixel per two input pixels, so slot 3 of their table rows is the no-op.
//
//   SeparateFourBlankClear...        Row, Block, Direct
//   SeparateFourLowInkBlankClear...  Row, Block, Direct
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparateLineFn SeparateFourBlankClearRowP4, SeparateFourBlankClearRowP5,
    SeparateFourBlankClearRowP6, SeparateFourBlankClearRowP7, SeparateFourBlankClearRowP8,
    SeparateFourBlankClearRowP9, SeparateFourBlankClearRowP10, SeparateFourBlankClearRowP11,
    SeparateFourBlankClearRowP12;
extern const SeparateLineFn SeparateFourBlankClearBlockP4, SeparateFourBlankClearBlockP5,
    SeparateFourBlankClearBlockP6, SeparateFourBlankClearBlockP7, SeparateFourBlankClearBlockP8,
    SeparateFourBlankClearBlockP9, SeparateFourBlankClearBlockP10, SeparateFourBlankClearBlockP11,
    SeparateFourBlankClearBlockP12;
extern const SeparateLineFn SeparateFourBlankClearDirectP4, SeparateFourBlankClearDirectP5,
    SeparateFourBlankClearDirectP6, SeparateFourBlankClearDirectP7, SeparateFourBlankClearDirectP8,
    SeparateFourBlankClearDirectP9, SeparateFourBlankClearDirectP10,
    SeparateFourBlankClearDirectP11, SeparateFourBlankClearDirectP12;
extern const SeparateLineFn SeparateFourLowInkBlankClearRowP4, SeparateFourLowInkBlankClearRowP5,
    SeparateFourLowInkBlankClearRowP6, SeparateFourLowInkBlankClearRowP7,
    SeparateFourLowInkBlankClearRowP8, SeparateFourLowInkBlankClearRowP9,
    SeparateFourLowInkBlankClearRowP10, SeparateFourLowInkBlankClearRowP11,
    SeparateFourLowInkBlankClearRowP12;
extern const SeparateLineFn SeparateFourLowInkBlankClearBlockP4,
    SeparateFourLowInkBlankClearBlockP5, SeparateFourLowInkBlankClearBlockP6,
    SeparateFourLowInkBlankClearBlockP7, SeparateFourLowInkBlankClearBlockP8,
    SeparateFourLowInkBlankClearBlockP9, SeparateFourLowInkBlankClearBlockP10,
    SeparateFourLowInkBlankClearBlockP11, SeparateFourLowInkBlankClearBlockP12;
extern const SeparateLineFn SeparateFourLowInkBlankClearDirectP4,
    SeparateFourLowInkBlankClearDirectP5, SeparateFourLowInkBlankClearDirectP6,
    SeparateFourLowInkBlankClearDirectP7, SeparateFourLowInkBlankClearDirectP8,
    SeparateFourLowInkBlankClearDirectP9, SeparateFourLowInkBlankClearDirectP10,
    SeparateFourLowInkBlankClearDirectP11, SeparateFourLowInkBlankClearDirectP12;

}  // namespace zav

// The four-channel kernel members, one per role and plane count (4 to 12). Each hands its plane
// count to the walk of its role (separation/walk.h) with the four-channel look-up
// (four_channels.h); members of one node width share that walk.
//
//   SeparateFour...        Row, Block, Halve, Direct
//   SeparateFourLowInk...  the same with the low-ink step (low_ink.h)
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparateLineFn SeparateFourRowP4, SeparateFourRowP5, SeparateFourRowP6,
    SeparateFourRowP7, SeparateFourRowP8, SeparateFourRowP9, SeparateFourRowP10, SeparateFourRowP11,
    SeparateFourRowP12;
extern const SeparateLineFn SeparateFourBlockP4, SeparateFourBlockP5, SeparateFourBlockP6,
    SeparateFourBlockP7, SeparateFourBlockP8, SeparateFourBlockP9, SeparateFourBlockP10,
    SeparateFourBlockP11, SeparateFourBlockP12;
extern const SeparateLineFn SeparateFourHalveP4, SeparateFourHalveP5, SeparateFourHalveP6,
    SeparateFourHalveP7, SeparateFourHalveP8, SeparateFourHalveP9, SeparateFourHalveP10,
    SeparateFourHalveP11, SeparateFourHalveP12;
extern const SeparateLineFn SeparateFourDirectP4, SeparateFourDirectP5, SeparateFourDirectP6,
    SeparateFourDirectP7, SeparateFourDirectP8, SeparateFourDirectP9, SeparateFourDirectP10,
    SeparateFourDirectP11, SeparateFourDirectP12;
extern const SeparateLineFn SeparateFourLowInkRowP4, SeparateFourLowInkRowP5,
    SeparateFourLowInkRowP6, SeparateFourLowInkRowP7, SeparateFourLowInkRowP8,
    SeparateFourLowInkRowP9, SeparateFourLowInkRowP10, SeparateFourLowInkRowP11,
    SeparateFourLowInkRowP12;
extern const SeparateLineFn SeparateFourLowInkBlockP4, SeparateFourLowInkBlockP5,
    SeparateFourLowInkBlockP6, SeparateFourLowInkBlockP7, SeparateFourLowInkBlockP8,
    SeparateFourLowInkBlockP9, SeparateFourLowInkBlockP10, SeparateFourLowInkBlockP11,
    SeparateFourLowInkBlockP12;
extern const SeparateLineFn SeparateFourLowInkHalveP4, SeparateFourLowInkHalveP5,
    SeparateFourLowInkHalveP6, SeparateFourLowInkHalveP7, SeparateFourLowInkHalveP8,
    SeparateFourLowInkHalveP9, SeparateFourLowInkHalveP10, SeparateFourLowInkHalveP11,
    SeparateFourLowInkHalveP12;
extern const SeparateLineFn SeparateFourLowInkDirectP4, SeparateFourLowInkDirectP5,
    SeparateFourLowInkDirectP6, SeparateFourLowInkDirectP7, SeparateFourLowInkDirectP8,
    SeparateFourLowInkDirectP9, SeparateFourLowInkDirectP10, SeparateFourLowInkDirectP11,
    SeparateFourLowInkDirectP12;

}  // namespace zav

// The three-channel kernel members, one per role and plane count. Each hands its plane count to
// the walk of its role (separation/walk.h); members of one node width share that walk.
//
//   SeparateThree...      Row, Block, Halve, Direct for 1 and 4..12 planes
//   SeparateThreeFill...  FillRow, FillBlock for 1 and 4..12 planes (aux: FillInkParams)
//   SeparateThreeLowInk...  Row, Block, Halve, Direct for 4..12 planes
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparateLineFn SeparateThreeRowP1, SeparateThreeRowP4, SeparateThreeRowP5,
    SeparateThreeRowP6, SeparateThreeRowP7, SeparateThreeRowP8, SeparateThreeRowP9,
    SeparateThreeRowP10, SeparateThreeRowP11, SeparateThreeRowP12;
extern const SeparateLineFn SeparateThreeBlockP1, SeparateThreeBlockP4, SeparateThreeBlockP5,
    SeparateThreeBlockP6, SeparateThreeBlockP7, SeparateThreeBlockP8, SeparateThreeBlockP9,
    SeparateThreeBlockP10, SeparateThreeBlockP11, SeparateThreeBlockP12;
extern const SeparateLineFn SeparateThreeHalveP1, SeparateThreeHalveP4, SeparateThreeHalveP5,
    SeparateThreeHalveP6, SeparateThreeHalveP7, SeparateThreeHalveP8, SeparateThreeHalveP9,
    SeparateThreeHalveP10, SeparateThreeHalveP11, SeparateThreeHalveP12;
extern const SeparateLineFn SeparateThreeDirectP1, SeparateThreeDirectP4, SeparateThreeDirectP5,
    SeparateThreeDirectP6, SeparateThreeDirectP7, SeparateThreeDirectP8, SeparateThreeDirectP9,
    SeparateThreeDirectP10, SeparateThreeDirectP11, SeparateThreeDirectP12;
extern const SeparateLineFn SeparateThreeFillRowP1, SeparateThreeFillRowP4, SeparateThreeFillRowP5,
    SeparateThreeFillRowP6, SeparateThreeFillRowP7, SeparateThreeFillRowP8, SeparateThreeFillRowP9,
    SeparateThreeFillRowP10, SeparateThreeFillRowP11, SeparateThreeFillRowP12;
extern const SeparateLineFn SeparateThreeFillBlockP1, SeparateThreeFillBlockP4,
    SeparateThreeFillBlockP5, SeparateThreeFillBlockP6, SeparateThreeFillBlockP7,
    SeparateThreeFillBlockP8, SeparateThreeFillBlockP9, SeparateThreeFillBlockP10,
    SeparateThreeFillBlockP11, SeparateThreeFillBlockP12;
extern const SeparateLineFn SeparateThreeLowInkRowP4, SeparateThreeLowInkRowP5,
    SeparateThreeLowInkRowP6, SeparateThreeLowInkRowP7, SeparateThreeLowInkRowP8,
    SeparateThreeLowInkRowP9, SeparateThreeLowInkRowP10, SeparateThreeLowInkRowP11,
    SeparateThreeLowInkRowP12;
extern const SeparateLineFn SeparateThreeLowInkBlockP4, SeparateThreeLowInkBlockP5,
    SeparateThreeLowInkBlockP6, SeparateThreeLowInkBlockP7, SeparateThreeLowInkBlockP8,
    SeparateThreeLowInkBlockP9, SeparateThreeLowInkBlockP10, SeparateThreeLowInkBlockP11,
    SeparateThreeLowInkBlockP12;
extern const SeparateLineFn SeparateThreeLowInkHalveP4, SeparateThreeLowInkHalveP5,
    SeparateThreeLowInkHalveP6, SeparateThreeLowInkHalveP7, SeparateThreeLowInkHalveP8,
    SeparateThreeLowInkHalveP9, SeparateThreeLowInkHalveP10, SeparateThreeLowInkHalveP11,
    SeparateThreeLowInkHalveP12;
extern const SeparateLineFn SeparateThreeLowInkDirectP4, SeparateThreeLowInkDirectP5,
    SeparateThreeLowInkDirectP6, SeparateThreeLowInkDirectP7, SeparateThreeLowInkDirectP8,
    SeparateThreeLowInkDirectP9, SeparateThreeLowInkDirectP10, SeparateThreeLowInkDirectP11,
    SeparateThreeLowInkDirectP12;

}  // namespace zav

#include "separation/three/members.h"

#include "separation/fill.h"
#include "separation/three/low_ink.h"
#include "separation/three/three_channels.h"
#include "separation/walk.h"
#include "tables/node_layout.h"

namespace zav {

namespace {

template <int Planes>
using Plain = ThreeChannels<NodeWords(Planes)>;
template <int Planes>
using Filled = ThreeChannels<NodeWords(Planes), FillNodes>;

template <int Planes>
constexpr SeparateLineFn kRow = Member<WalkRow<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kBlock = Member<WalkBlock<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kHalve = Member<WalkHalve<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kDirect = Member<WalkDirect<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;

template <int Planes>
constexpr SeparateLineFn kFillRow =
    Member<WalkRow<Filled<Planes>, FillOutput<Filled<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kFillBlock =
    Member<WalkBlock<Filled<Planes>, FillOutput<Filled<Planes>>>, Planes>;

template <int Planes>
constexpr SeparateLineFn kLowInkRow =
    Member<WalkRow<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkBlock =
    Member<WalkBlock<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkHalve =
    Member<WalkHalve<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkDirect =
    Member<WalkDirect<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;

}  // namespace

const SeparateLineFn SeparateThreeRowP1 = kRow<1>;
const SeparateLineFn SeparateThreeRowP4 = kRow<4>;
const SeparateLineFn SeparateThreeRowP5 = kRow<5>;
const SeparateLineFn SeparateThreeRowP6 = kRow<6>;
const SeparateLineFn SeparateThreeRowP7 = kRow<7>;
const SeparateLineFn SeparateThreeRowP8 = kRow<8>;
const SeparateLineFn SeparateThreeRowP9 = kRow<9>;
const SeparateLineFn SeparateThreeRowP10 = kRow<10>;
const SeparateLineFn SeparateThreeRowP11 = kRow<11>;
const SeparateLineFn SeparateThreeRowP12 = kRow<12>;

const SeparateLineFn SeparateThreeBlockP1 = kBlock<1>;
const SeparateLineFn SeparateThreeBlockP4 = kBlock<4>;
const SeparateLineFn SeparateThreeBlockP5 = kBlock<5>;
const SeparateLineFn SeparateThreeBlockP6 = kBlock<6>;
const SeparateLineFn SeparateThreeBlockP7 = kBlock<7>;
const SeparateLineFn SeparateThreeBlockP8 = kBlock<8>;
const SeparateLineFn SeparateThreeBlockP9 = kBlock<9>;
const SeparateLineFn SeparateThreeBlockP10 = kBlock<10>;
const SeparateLineFn SeparateThreeBlockP11 = kBlock<11>;
const SeparateLineFn SeparateThreeBlockP12 = kBlock<12>;

const SeparateLineFn SeparateThreeHalveP1 = kHalve<1>;
const SeparateLineFn SeparateThreeHalveP4 = kHalve<4>;
const SeparateLineFn SeparateThreeHalveP5 = kHalve<5>;
const SeparateLineFn SeparateThreeHalveP6 = kHalve<6>;
const SeparateLineFn SeparateThreeHalveP7 = kHalve<7>;
const SeparateLineFn SeparateThreeHalveP8 = kHalve<8>;
const SeparateLineFn SeparateThreeHalveP9 = kHalve<9>;
const SeparateLineFn SeparateThreeHalveP10 = kHalve<10>;
const SeparateLineFn SeparateThreeHalveP11 = kHalve<11>;
const SeparateLineFn SeparateThreeHalveP12 = kHalve<12>;

const SeparateLineFn SeparateThreeDirectP1 = kDirect<1>;
const SeparateLineFn SeparateThreeDirectP4 = kDirect<4>;
const SeparateLineFn SeparateThreeDirectP5 = kDirect<5>;
const SeparateLineFn SeparateThreeDirectP6 = kDirect<6>;
const SeparateLineFn SeparateThreeDirectP7 = kDirect<7>;
const SeparateLineFn SeparateThreeDirectP8 = kDirect<8>;
const SeparateLineFn SeparateThreeDirectP9 = kDirect<9>;
const SeparateLineFn SeparateThreeDirectP10 = kDirect<10>;
const SeparateLineFn SeparateThreeDirectP11 = kDirect<11>;
const SeparateLineFn SeparateThreeDirectP12 = kDirect<12>;

const SeparateLineFn SeparateThreeFillRowP1 = kFillRow<1>;
const SeparateLineFn SeparateThreeFillRowP4 = kFillRow<4>;
const SeparateLineFn SeparateThreeFillRowP5 = kFillRow<5>;
const SeparateLineFn SeparateThreeFillRowP6 = kFillRow<6>;
const SeparateLineFn SeparateThreeFillRowP7 = kFillRow<7>;
const SeparateLineFn SeparateThreeFillRowP8 = kFillRow<8>;
const SeparateLineFn SeparateThreeFillRowP9 = kFillRow<9>;
const SeparateLineFn SeparateThreeFillRowP10 = kFillRow<10>;
const SeparateLineFn SeparateThreeFillRowP11 = kFillRow<11>;
const SeparateLineFn SeparateThreeFillRowP12 = kFillRow<12>;

const SeparateLineFn SeparateThreeFillBlockP1 = kFillBlock<1>;
const SeparateLineFn SeparateThreeFillBlockP4 = kFillBlock<4>;
const SeparateLineFn SeparateThreeFillBlockP5 = kFillBlock<5>;
const SeparateLineFn SeparateThreeFillBlockP6 = kFillBlock<6>;
const SeparateLineFn SeparateThreeFillBlockP7 = kFillBlock<7>;
const SeparateLineFn SeparateThreeFillBlockP8 = kFillBlock<8>;
const SeparateLineFn SeparateThreeFillBlockP9 = kFillBlock<9>;
const SeparateLineFn SeparateThreeFillBlockP10 = kFillBlock<10>;
const SeparateLineFn SeparateThreeFillBlockP11 = kFillBlock<11>;
const SeparateLineFn SeparateThreeFillBlockP12 = kFillBlock<12>;

const SeparateLineFn SeparateThreeLowInkRowP4 = kLowInkRow<4>;
const SeparateLineFn SeparateThreeLowInkRowP5 = kLowInkRow<5>;
const SeparateLineFn SeparateThreeLowInkRowP6 = kLowInkRow<6>;
const SeparateLineFn SeparateThreeLowInkRowP7 = kLowInkRow<7>;
const SeparateLineFn SeparateThreeLowInkRowP8 = kLowInkRow<8>;
const SeparateLineFn SeparateThreeLowInkRowP9 = kLowInkRow<9>;
const SeparateLineFn SeparateThreeLowInkRowP10 = kLowInkRow<10>;
const SeparateLineFn SeparateThreeLowInkRowP11 = kLowInkRow<11>;
const SeparateLineFn SeparateThreeLowInkRowP12 = kLowInkRow<12>;

const SeparateLineFn SeparateThreeLowInkBlockP4 = kLowInkBlock<4>;
const SeparateLineFn SeparateThreeLowInkBlockP5 = kLowInkBlock<5>;
const SeparateLineFn SeparateThreeLowInkBlockP6 = kLowInkBlock<6>;
const SeparateLineFn SeparateThreeLowInkBlockP7 = kLowInkBlock<7>;
const SeparateLineFn SeparateThreeLowInkBlockP8 = kLowInkBlock<8>;
const SeparateLineFn SeparateThreeLowInkBlockP9 = kLowInkBlock<9>;
const SeparateLineFn SeparateThreeLowInkBlockP10 = kLowInkBlock<10>;
const SeparateLineFn SeparateThreeLowInkBlockP11 = kLowInkBlock<11>;
const SeparateLineFn SeparateThreeLowInkBlockP12 = kLowInkBlock<12>;

const SeparateLineFn SeparateThreeLowInkHalveP4 = kLowInkHalve<4>;
const SeparateLineFn SeparateThreeLowInkHalveP5 = kLowInkHalve<5>;
const SeparateLineFn SeparateThreeLowInkHalveP6 = kLowInkHalve<6>;
const SeparateLineFn SeparateThreeLowInkHalveP7 = kLowInkHalve<7>;
const SeparateLineFn SeparateThreeLowInkHalveP8 = kLowInkHalve<8>;
const SeparateLineFn SeparateThreeLowInkHalveP9 = kLowInkHalve<9>;
const SeparateLineFn SeparateThreeLowInkHalveP10 = kLowInkHalve<10>;
const SeparateLineFn SeparateThreeLowInkHalveP11 = kLowInkHalve<11>;
const SeparateLineFn SeparateThreeLowInkHalveP12 = kLowInkHalve<12>;

const SeparateLineFn SeparateThreeLowInkDirectP4 = kLowInkDirect<4>;
const SeparateLineFn SeparateThreeLowInkDirectP5 = kLowInkDirect<5>;
const SeparateLineFn SeparateThreeLowInkDirectP6 = kLowInkDirect<6>;
const SeparateLineFn SeparateThreeLowInkDirectP7 = kLowInkDirect<7>;
const SeparateLineFn SeparateThreeLowInkDirectP8 = kLowInkDirect<8>;
const SeparateLineFn SeparateThreeLowInkDirectP9 = kLowInkDirect<9>;
const SeparateLineFn SeparateThreeLowInkDirectP10 = kLowInkDirect<10>;
const SeparateLineFn SeparateThreeLowInkDirectP11 = kLowInkDirect<11>;
const SeparateLineFn SeparateThreeLowInkDirectP12 = kLowInkDirect<12>;

const SeparationKernelRow kSeparateThreeFirst[] = {
    {1, {kRow<1>, kBlock<1>, kHalve<1>}},
    {4, {kRow<4>, kBlock<4>, kHalve<4>}},
    {5, {kRow<5>, kBlock<5>, kHalve<5>}},
    {6, {kRow<6>, kBlock<6>, kHalve<6>}},
    {7, {kRow<7>, kBlock<7>, kHalve<7>}},
    {8, {kRow<8>, kBlock<8>, kHalve<8>}},
    {9, {kRow<9>, kBlock<9>, kHalve<9>}},
    {10, {kRow<10>, kBlock<10>, kHalve<10>}},
    {11, {kRow<11>, kBlock<11>, kHalve<11>}},
    {12, {kRow<12>, kBlock<12>, kHalve<12>}},
    {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateThreeSecond[] = {
    {1, {kDirect<1>, kDirect<1>, &SeparateLineNoOp}},
    {4, {kDirect<4>, kDirect<4>, &SeparateLineNoOp}},
    {5, {kDirect<5>, kDirect<5>, &SeparateLineNoOp}},
    {6, {kDirect<6>, kDirect<6>, &SeparateLineNoOp}},
    {7, {kDirect<7>, kDirect<7>, &SeparateLineNoOp}},
    {8, {kDirect<8>, kDirect<8>, &SeparateLineNoOp}},
    {9, {kDirect<9>, kDirect<9>, &SeparateLineNoOp}},
    {10, {kDirect<10>, kDirect<10>, &SeparateLineNoOp}},
    {11, {kDirect<11>, kDirect<11>, &SeparateLineNoOp}},
    {12, {kDirect<12>, kDirect<12>, &SeparateLineNoOp}},
    {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateThreeFill[] = {
    {1, {kFillRow<1>, kFillBlock<1>, &SeparateLineNoOp}},
    {4, {kFillRow<4>, kFillBlock<4>, &SeparateLineNoOp}},
    {5, {kFillRow<5>, kFillBlock<5>, &SeparateLineNoOp}},
    {6, {kFillRow<6>, kFillBlock<6>, &SeparateLineNoOp}},
    {7, {kFillRow<7>, kFillBlock<7>, &SeparateLineNoOp}},
    {8, {kFillRow<8>, kFillBlock<8>, &SeparateLineNoOp}},
    {9, {kFillRow<9>, kFillBlock<9>, &SeparateLineNoOp}},
    {10, {kFillRow<10>, kFillBlock<10>, &SeparateLineNoOp}},
    {11, {kFillRow<11>, kFillBlock<11>, &SeparateLineNoOp}},
    {12, {kFillRow<12>, kFillBlock<12>, &SeparateLineNoOp}},
    {kEndOfKernelTable, {}},
};

// The low-ink family serves 4..12 planes: its one-plane rows hold no kernels.
const SeparationKernelRow kSeparateThreeLowInkFirst[] = {
    {1, {nullptr, nullptr, nullptr}},
    {4, {kLowInkRow<4>, kLowInkBlock<4>, kLowInkHalve<4>}},
    {5, {kLowInkRow<5>, kLowInkBlock<5>, kLowInkHalve<5>}},
    {6, {kLowInkRow<6>, kLowInkBlock<6>, kLowInkHalve<6>}},
    {7, {kLowInkRow<7>, kLowInkBlock<7>, kLowInkHalve<7>}},
    {8, {kLowInkRow<8>, kLowInkBlock<8>, kLowInkHalve<8>}},
    {9, {kLowInkRow<9>, kLowInkBlock<9>, kLowInkHalve<9>}},
    {10, {kLowInkRow<10>, kLowInkBlock<10>, kLowInkHalve<10>}},
    {11, {kLowInkRow<11>, kLowInkBlock<11>, kLowInkHalve<11>}},
    {12, {kLowInkRow<12>, kLowInkBlock<12>, kLowInkHalve<12>}},
    {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateThreeLowInkSecond[] = {
    {1, {nullptr, nullptr, nullptr}},
    {4, {kLowInkDirect<4>, kLowInkDirect<4>, &SeparateLineNoOp}},
    {5, {kLowInkDirect<5>, kLowInkDirect<5>, &SeparateLineNoOp}},
    {6, {kLowInkDirect<6>, kLowInkDirect<6>, &SeparateLineNoOp}},
    {7, {kLowInkDirect<7>, kLowInkDirect<7>, &SeparateLineNoOp}},
    {8, {kLowInkDirect<8>, kLowInkDirect<8>, &SeparateLineNoOp}},
    {9, {kLowInkDirect<9>, kLowInkDirect<9>, &SeparateLineNoOp}},
    {10, {kLowInkDirect<10>, kLowInkDirect<10>, &SeparateLineNoOp}},
    {11, {kLowInkDirect<11>, kLowInkDirect<11>, &SeparateLineNoOp}},
    {12, {kLowInkDirect<12>, kLowInkDirect<12>, &SeparateLineNoOp}},
    {kEndOfKernelTable, {}},
};

}  // namespace zav

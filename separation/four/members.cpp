#include "separation/four/members.h"

#include "separation/four/four_channels.h"
#include "separation/four/low_ink.h"
#include "separation/walk.h"
#include "tables/node_layout.h"

namespace zav {

namespace {

template <int Planes>
using Four = FourChannels<NodeWords(Planes)>;
template <int Planes>
using Plain = NoStep<Four<Planes>>;
// Row pairs compare with the pair before them, so the block key rule does not reach them.
template <int Planes>
using LowInkPairs = FourLowInk<Four<Planes>, LowInkKey::Means>;
template <int Planes>
using LowInkBlocks = FourLowInk<Four<Planes>, FourLowInkBlockKey(Planes)>;

template <int Planes>
constexpr SeparateLineFn kRow = Member<WalkRow<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kBlock = Member<WalkBlock<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kHalve = Member<WalkHalve<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kDirect = Member<WalkDirect<Four<Planes>, Plain<Planes>>, Planes>;

template <int Planes>
constexpr SeparateLineFn kLowInkRow = Member<WalkRow<Four<Planes>, LowInkPairs<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkBlock =
    Member<WalkBlock<Four<Planes>, LowInkBlocks<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkHalve =
    Member<WalkHalve<Four<Planes>, LowInkPairs<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkDirect =
    Member<WalkDirect<Four<Planes>, LowInkBlocks<Planes>>, Planes>;

}  // namespace

const SeparateLineFn SeparateFourRowP4 = kRow<4>;
const SeparateLineFn SeparateFourRowP5 = kRow<5>;
const SeparateLineFn SeparateFourRowP6 = kRow<6>;
const SeparateLineFn SeparateFourRowP7 = kRow<7>;
const SeparateLineFn SeparateFourRowP8 = kRow<8>;
const SeparateLineFn SeparateFourRowP9 = kRow<9>;
const SeparateLineFn SeparateFourRowP10 = kRow<10>;
const SeparateLineFn SeparateFourRowP11 = kRow<11>;
const SeparateLineFn SeparateFourRowP12 = kRow<12>;

const SeparateLineFn SeparateFourBlockP4 = kBlock<4>;
const SeparateLineFn SeparateFourBlockP5 = kBlock<5>;
const SeparateLineFn SeparateFourBlockP6 = kBlock<6>;
const SeparateLineFn SeparateFourBlockP7 = kBlock<7>;
const SeparateLineFn SeparateFourBlockP8 = kBlock<8>;
const SeparateLineFn SeparateFourBlockP9 = kBlock<9>;
const SeparateLineFn SeparateFourBlockP10 = kBlock<10>;
const SeparateLineFn SeparateFourBlockP11 = kBlock<11>;
const SeparateLineFn SeparateFourBlockP12 = kBlock<12>;

const SeparateLineFn SeparateFourHalveP4 = kHalve<4>;
const SeparateLineFn SeparateFourHalveP5 = kHalve<5>;
const SeparateLineFn SeparateFourHalveP6 = kHalve<6>;
const SeparateLineFn SeparateFourHalveP7 = kHalve<7>;
const SeparateLineFn SeparateFourHalveP8 = kHalve<8>;
const SeparateLineFn SeparateFourHalveP9 = kHalve<9>;
const SeparateLineFn SeparateFourHalveP10 = kHalve<10>;
const SeparateLineFn SeparateFourHalveP11 = kHalve<11>;
const SeparateLineFn SeparateFourHalveP12 = kHalve<12>;

const SeparateLineFn SeparateFourDirectP4 = kDirect<4>;
const SeparateLineFn SeparateFourDirectP5 = kDirect<5>;
const SeparateLineFn SeparateFourDirectP6 = kDirect<6>;
const SeparateLineFn SeparateFourDirectP7 = kDirect<7>;
const SeparateLineFn SeparateFourDirectP8 = kDirect<8>;
const SeparateLineFn SeparateFourDirectP9 = kDirect<9>;
const SeparateLineFn SeparateFourDirectP10 = kDirect<10>;
const SeparateLineFn SeparateFourDirectP11 = kDirect<11>;
const SeparateLineFn SeparateFourDirectP12 = kDirect<12>;

const SeparateLineFn SeparateFourLowInkRowP4 = kLowInkRow<4>;
const SeparateLineFn SeparateFourLowInkRowP5 = kLowInkRow<5>;
const SeparateLineFn SeparateFourLowInkRowP6 = kLowInkRow<6>;
const SeparateLineFn SeparateFourLowInkRowP7 = kLowInkRow<7>;
const SeparateLineFn SeparateFourLowInkRowP8 = kLowInkRow<8>;
const SeparateLineFn SeparateFourLowInkRowP9 = kLowInkRow<9>;
const SeparateLineFn SeparateFourLowInkRowP10 = kLowInkRow<10>;
const SeparateLineFn SeparateFourLowInkRowP11 = kLowInkRow<11>;
const SeparateLineFn SeparateFourLowInkRowP12 = kLowInkRow<12>;

const SeparateLineFn SeparateFourLowInkBlockP4 = kLowInkBlock<4>;
const SeparateLineFn SeparateFourLowInkBlockP5 = kLowInkBlock<5>;
const SeparateLineFn SeparateFourLowInkBlockP6 = kLowInkBlock<6>;
const SeparateLineFn SeparateFourLowInkBlockP7 = kLowInkBlock<7>;
const SeparateLineFn SeparateFourLowInkBlockP8 = kLowInkBlock<8>;
const SeparateLineFn SeparateFourLowInkBlockP9 = kLowInkBlock<9>;
const SeparateLineFn SeparateFourLowInkBlockP10 = kLowInkBlock<10>;
const SeparateLineFn SeparateFourLowInkBlockP11 = kLowInkBlock<11>;
const SeparateLineFn SeparateFourLowInkBlockP12 = kLowInkBlock<12>;

const SeparateLineFn SeparateFourLowInkHalveP4 = kLowInkHalve<4>;
const SeparateLineFn SeparateFourLowInkHalveP5 = kLowInkHalve<5>;
const SeparateLineFn SeparateFourLowInkHalveP6 = kLowInkHalve<6>;
const SeparateLineFn SeparateFourLowInkHalveP7 = kLowInkHalve<7>;
const SeparateLineFn SeparateFourLowInkHalveP8 = kLowInkHalve<8>;
const SeparateLineFn SeparateFourLowInkHalveP9 = kLowInkHalve<9>;
const SeparateLineFn SeparateFourLowInkHalveP10 = kLowInkHalve<10>;
const SeparateLineFn SeparateFourLowInkHalveP11 = kLowInkHalve<11>;
const SeparateLineFn SeparateFourLowInkHalveP12 = kLowInkHalve<12>;

const SeparateLineFn SeparateFourLowInkDirectP4 = kLowInkDirect<4>;
const SeparateLineFn SeparateFourLowInkDirectP5 = kLowInkDirect<5>;
const SeparateLineFn SeparateFourLowInkDirectP6 = kLowInkDirect<6>;
const SeparateLineFn SeparateFourLowInkDirectP7 = kLowInkDirect<7>;
const SeparateLineFn SeparateFourLowInkDirectP8 = kLowInkDirect<8>;
const SeparateLineFn SeparateFourLowInkDirectP9 = kLowInkDirect<9>;
const SeparateLineFn SeparateFourLowInkDirectP10 = kLowInkDirect<10>;
const SeparateLineFn SeparateFourLowInkDirectP11 = kLowInkDirect<11>;
const SeparateLineFn SeparateFourLowInkDirectP12 = kLowInkDirect<12>;

const SeparationKernelRow kSeparateFourFirst[] = {
    {4, {kRow<4>, kBlock<4>, kHalve<4>}},     {5, {kRow<5>, kBlock<5>, kHalve<5>}},
    {6, {kRow<6>, kBlock<6>, kHalve<6>}},     {7, {kRow<7>, kBlock<7>, kHalve<7>}},
    {8, {kRow<8>, kBlock<8>, kHalve<8>}},     {9, {kRow<9>, kBlock<9>, kHalve<9>}},
    {10, {kRow<10>, kBlock<10>, kHalve<10>}}, {11, {kRow<11>, kBlock<11>, kHalve<11>}},
    {12, {kRow<12>, kBlock<12>, kHalve<12>}}, {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateFourSecond[] = {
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

const SeparationKernelRow kSeparateFourLowInkFirst[] = {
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

const SeparationKernelRow kSeparateFourLowInkSecond[] = {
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

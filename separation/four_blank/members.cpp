#include "separation/four_blank/members.h"

#include "separation/four/four_channels.h"
#include "separation/four/low_ink.h"
#include "separation/four_blank/clear_blank_ink.h"
#include "separation/walk.h"
#include "tables/node_layout.h"

namespace zav {

namespace {

template <int Planes>
using Four = FourChannels<NodeWords(Planes)>;
template <int Planes>
using Clear = ClearBlankInk<Four<Planes>>;
// With blank clearing a uniform block records its top-left pixel as the low-ink key, at every
// plane count.
template <int Planes>
using LowInkThenClear = ThenStep<FourLowInk<Four<Planes>, LowInkKey::TopLeft>, Clear<Planes>>;

template <int Planes>
constexpr SeparateLineFn kRow = Member<WalkRow<Four<Planes>, Clear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kBlock = Member<WalkBlock<Four<Planes>, Clear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kDirect = Member<WalkDirect<Four<Planes>, Clear<Planes>>, Planes>;

template <int Planes>
constexpr SeparateLineFn kLowInkRow =
    Member<WalkRow<Four<Planes>, LowInkThenClear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkBlock =
    Member<WalkBlock<Four<Planes>, LowInkThenClear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn kLowInkDirect =
    Member<WalkDirect<Four<Planes>, LowInkThenClear<Planes>>, Planes>;

}  // namespace

const SeparateLineFn SeparateFourBlankClearRowP4 = kRow<4>;
const SeparateLineFn SeparateFourBlankClearRowP5 = kRow<5>;
const SeparateLineFn SeparateFourBlankClearRowP6 = kRow<6>;
const SeparateLineFn SeparateFourBlankClearRowP7 = kRow<7>;
const SeparateLineFn SeparateFourBlankClearRowP8 = kRow<8>;
const SeparateLineFn SeparateFourBlankClearRowP9 = kRow<9>;
const SeparateLineFn SeparateFourBlankClearRowP10 = kRow<10>;
const SeparateLineFn SeparateFourBlankClearRowP11 = kRow<11>;
const SeparateLineFn SeparateFourBlankClearRowP12 = kRow<12>;

const SeparateLineFn SeparateFourBlankClearBlockP4 = kBlock<4>;
const SeparateLineFn SeparateFourBlankClearBlockP5 = kBlock<5>;
const SeparateLineFn SeparateFourBlankClearBlockP6 = kBlock<6>;
const SeparateLineFn SeparateFourBlankClearBlockP7 = kBlock<7>;
const SeparateLineFn SeparateFourBlankClearBlockP8 = kBlock<8>;
const SeparateLineFn SeparateFourBlankClearBlockP9 = kBlock<9>;
const SeparateLineFn SeparateFourBlankClearBlockP10 = kBlock<10>;
const SeparateLineFn SeparateFourBlankClearBlockP11 = kBlock<11>;
const SeparateLineFn SeparateFourBlankClearBlockP12 = kBlock<12>;

const SeparateLineFn SeparateFourBlankClearDirectP4 = kDirect<4>;
const SeparateLineFn SeparateFourBlankClearDirectP5 = kDirect<5>;
const SeparateLineFn SeparateFourBlankClearDirectP6 = kDirect<6>;
const SeparateLineFn SeparateFourBlankClearDirectP7 = kDirect<7>;
const SeparateLineFn SeparateFourBlankClearDirectP8 = kDirect<8>;
const SeparateLineFn SeparateFourBlankClearDirectP9 = kDirect<9>;
const SeparateLineFn SeparateFourBlankClearDirectP10 = kDirect<10>;
const SeparateLineFn SeparateFourBlankClearDirectP11 = kDirect<11>;
const SeparateLineFn SeparateFourBlankClearDirectP12 = kDirect<12>;

const SeparateLineFn SeparateFourLowInkBlankClearRowP4 = kLowInkRow<4>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP5 = kLowInkRow<5>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP6 = kLowInkRow<6>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP7 = kLowInkRow<7>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP8 = kLowInkRow<8>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP9 = kLowInkRow<9>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP10 = kLowInkRow<10>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP11 = kLowInkRow<11>;
const SeparateLineFn SeparateFourLowInkBlankClearRowP12 = kLowInkRow<12>;

const SeparateLineFn SeparateFourLowInkBlankClearBlockP4 = kLowInkBlock<4>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP5 = kLowInkBlock<5>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP6 = kLowInkBlock<6>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP7 = kLowInkBlock<7>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP8 = kLowInkBlock<8>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP9 = kLowInkBlock<9>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP10 = kLowInkBlock<10>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP11 = kLowInkBlock<11>;
const SeparateLineFn SeparateFourLowInkBlankClearBlockP12 = kLowInkBlock<12>;

const SeparateLineFn SeparateFourLowInkBlankClearDirectP4 = kLowInkDirect<4>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP5 = kLowInkDirect<5>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP6 = kLowInkDirect<6>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP7 = kLowInkDirect<7>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP8 = kLowInkDirect<8>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP9 = kLowInkDirect<9>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP10 = kLowInkDirect<10>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP11 = kLowInkDirect<11>;
const SeparateLineFn SeparateFourLowInkBlankClearDirectP12 = kLowInkDirect<12>;

const SeparationKernelRow kSeparateFourBlankClearFirst[] = {
    {4, {kRow<4>, kBlock<4>, &SeparateLineNoOp}},
    {5, {kRow<5>, kBlock<5>, &SeparateLineNoOp}},
    {6, {kRow<6>, kBlock<6>, &SeparateLineNoOp}},
    {7, {kRow<7>, kBlock<7>, &SeparateLineNoOp}},
    {8, {kRow<8>, kBlock<8>, &SeparateLineNoOp}},
    {9, {kRow<9>, kBlock<9>, &SeparateLineNoOp}},
    {10, {kRow<10>, kBlock<10>, &SeparateLineNoOp}},
    {11, {kRow<11>, kBlock<11>, &SeparateLineNoOp}},
    {12, {kRow<12>, kBlock<12>, &SeparateLineNoOp}},
    {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateFourBlankClearSecond[] = {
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

const SeparationKernelRow kSeparateFourLowInkBlankClearFirst[] = {
    {4, {kLowInkRow<4>, kLowInkBlock<4>, &SeparateLineNoOp}},
    {5, {kLowInkRow<5>, kLowInkBlock<5>, &SeparateLineNoOp}},
    {6, {kLowInkRow<6>, kLowInkBlock<6>, &SeparateLineNoOp}},
    {7, {kLowInkRow<7>, kLowInkBlock<7>, &SeparateLineNoOp}},
    {8, {kLowInkRow<8>, kLowInkBlock<8>, &SeparateLineNoOp}},
    {9, {kLowInkRow<9>, kLowInkBlock<9>, &SeparateLineNoOp}},
    {10, {kLowInkRow<10>, kLowInkBlock<10>, &SeparateLineNoOp}},
    {11, {kLowInkRow<11>, kLowInkBlock<11>, &SeparateLineNoOp}},
    {12, {kLowInkRow<12>, kLowInkBlock<12>, &SeparateLineNoOp}},
    {kEndOfKernelTable, {}},
};

const SeparationKernelRow kSeparateFourLowInkBlankClearSecond[] = {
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

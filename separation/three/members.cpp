/*
 * Builds the three-channel kernel tables by pairing look-ups with steps: a walk is instantiated
 * with one of each, and Member turns it into a kernel for one plane count. Slot structs group the
 * kernels by role, and KernelTable makes the rows from them for the counts in ThreeChannelPlanes.
 */
#include "separation/three/members.h"

#include "separation/fill.h"
#include "separation/kernel_table.h"
#include "separation/three/low_ink.h"
#include "separation/three/three_channels.h"
#include "separation/walk.h"
#include "tables/node_layout.h"

namespace zav {

namespace {

// The type depends on the node's word count alone, so 5 and 8 planes, at two words each, share one
// instantiation of a walk.
template <int Planes>
using Plain = ThreeChannels<NodeWords(Planes)>;
// Its Unfiltered type is Plain of the same count, which stands in for a call whose filter is off.
template <int Planes>
using Filled = ThreeChannels<NodeWords(Planes), FillNodes>;

template <int Planes>
constexpr SeparateLineFn SeparateThreeRow =
    Member<WalkRow<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeBlock =
    Member<WalkBlock<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeHalve =
    Member<WalkHalve<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeDirect =
    Member<WalkDirect<Plain<Planes>, NoStep<Plain<Planes>>>, Planes>;

template <int Planes>
constexpr SeparateLineFn SeparateThreeFillRow =
    Member<WalkRow<Filled<Planes>, FillOutput<Filled<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeFillBlock =
    Member<WalkBlock<Filled<Planes>, FillOutput<Filled<Planes>>>, Planes>;

// The step re-looks-up through Pair on the walk's own look-up, so both arguments must name the
// same type.
template <int Planes>
constexpr SeparateLineFn SeparateThreeLowInkRow =
    Member<WalkRow<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeLowInkBlock =
    Member<WalkBlock<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeLowInkHalve =
    Member<WalkHalve<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateThreeLowInkDirect =
    Member<WalkDirect<Plain<Planes>, ThreeLowInk<Plain<Planes>>>, Planes>;

template <int Planes>
struct SeparateThreeFirst
    : FirstSlots<SeparateThreeRow<Planes>, SeparateThreeBlock<Planes>, SeparateThreeHalve<Planes>> {
};
template <int Planes>
struct SeparateThreeSecond : SecondSlots<SeparateThreeDirect<Planes>> {};
// Filling has no halving walk; a call through the third slot leaves the lines untouched.
template <int Planes>
struct SeparateThreeFill
    : FirstSlots<SeparateThreeFillRow<Planes>, SeparateThreeFillBlock<Planes>, &SeparateLineNoOp> {
};

// The low-ink family serves 4..12 planes.
template <int Planes>
struct SeparateThreeLowInkFirst
    : FirstSlots<SeparateThreeLowInkRow<Planes>, SeparateThreeLowInkBlock<Planes>,
                 SeparateThreeLowInkHalve<Planes>> {};
// Keeps the primary template, and with it the low-ink walks, from being instantiated for one
// plane. It must stay ahead of the tables below, which use it.
template <>
struct SeparateThreeLowInkFirst<1> : NoSlots {};
template <int Planes>
struct SeparateThreeLowInkSecond : SecondSlots<SeparateThreeLowInkDirect<Planes>> {};
template <>
struct SeparateThreeLowInkSecond<1> : NoSlots {};

}  // namespace

// A const at namespace scope is internal unless first declared extern, so these definitions need
// members.h to be visible elsewhere.
const SeparationKernelRow* const kSeparateThreeFirst =
    KernelTable<SeparateThreeFirst, ThreeChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateThreeSecond =
    KernelTable<SeparateThreeSecond, ThreeChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateThreeFill =
    KernelTable<SeparateThreeFill, ThreeChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateThreeLowInkFirst =
    KernelTable<SeparateThreeLowInkFirst, ThreeChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateThreeLowInkSecond =
    KernelTable<SeparateThreeLowInkSecond, ThreeChannelPlanes>::kRows;

}  // namespace zav

/*
 * Builds the four-channel kernel tables at compile time, with and without the low-ink step. For
 * each plane count, a look-up type and a step type are put into a walk, and Member turns that walk
 * into a plain function pointer. The slot structs group those pointers by role, and KernelTable
 * expands them over FourChannelPlanes into rows ending with the end key. Nothing here runs per
 * pixel or holds mutable state.
 */
#include "separation/four/members.h"

#include "separation/four/four_channels.h"
#include "separation/four/low_ink.h"
#include "separation/kernel_table.h"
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
// The key depends on the plane count itself, not just on the node width: 9 planes give Means, 10
// give TopLeft. Counts on either side of that limit therefore have different walk types even where
// NodeWords is equal.
template <int Planes>
using LowInkBlocks = FourLowInk<Four<Planes>, FourLowInkBlockKey(Planes)>;

template <int Planes>
constexpr SeparateLineFn SeparateFourRow = Member<WalkRow<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourBlock = Member<WalkBlock<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourHalve = Member<WalkHalve<Four<Planes>, Plain<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourDirect =
    Member<WalkDirect<Four<Planes>, Plain<Planes>>, Planes>;

template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkRow =
    Member<WalkRow<Four<Planes>, LowInkPairs<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkBlock =
    Member<WalkBlock<Four<Planes>, LowInkBlocks<Planes>>, Planes>;
// Takes the pair step, so it keeps Means at 10 to 12 planes too, where the block step would switch
// to TopLeft.
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkHalve =
    Member<WalkHalve<Four<Planes>, LowInkPairs<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkDirect =
    Member<WalkDirect<Four<Planes>, LowInkBlocks<Planes>>, Planes>;

template <int Planes>
struct SeparateFourFirst
    : FirstSlots<SeparateFourRow<Planes>, SeparateFourBlock<Planes>, SeparateFourHalve<Planes>> {};
// KernelTable takes a class template over the plane count and reads its kSlots, so the function
// pointers, being variable templates, need this wrapper.
template <int Planes>
struct SeparateFourSecond : SecondSlots<SeparateFourDirect<Planes>> {};
template <int Planes>
struct SeparateFourLowInkFirst
    : FirstSlots<SeparateFourLowInkRow<Planes>, SeparateFourLowInkBlock<Planes>,
                 SeparateFourLowInkHalve<Planes>> {};
template <int Planes>
struct SeparateFourLowInkSecond : SecondSlots<SeparateFourLowInkDirect<Planes>> {};

}  // namespace

// A const at namespace scope has internal linkage unless declared extern first, so the
// declarations in members.h must stay included for other files to link to these four pointers.
const SeparationKernelRow* const kSeparateFourFirst =
    KernelTable<SeparateFourFirst, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourSecond =
    KernelTable<SeparateFourSecond, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourLowInkFirst =
    KernelTable<SeparateFourLowInkFirst, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourLowInkSecond =
    KernelTable<SeparateFourLowInkSecond, FourChannelPlanes>::kRows;

}  // namespace zav

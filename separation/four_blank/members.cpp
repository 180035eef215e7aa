/*
 * Builds the four-channel kernel tables whose step zeroes one plane on blank pixels, either alone
 * or after the low-ink step. The walks and the look-up are those of the plain four-channel family;
 * only the step type handed to them differs. Look-up and step must be built for the same plane
 * count, because the step edits nodes of the look-up's word width.
 */
#include "separation/four_blank/members.h"

#include "separation/four/four_channels.h"
#include "separation/four/low_ink.h"
#include "separation/four_blank/clear_blank_ink.h"
#include "separation/kernel_table.h"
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
constexpr SeparateLineFn SeparateFourBlankClearRow =
    Member<WalkRow<Four<Planes>, Clear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourBlankClearBlock =
    Member<WalkBlock<Four<Planes>, Clear<Planes>>, Planes>;
// Pixels with attribute bit 0x04 pass through unchanged, since the protect mask 0x14 contains it.
// A blank pixel with attribute 0x01 is cleared, one with 0x05 is not.
template <int Planes>
constexpr SeparateLineFn SeparateFourBlankClearDirect =
    Member<WalkDirect<Four<Planes>, Clear<Planes>>, Planes>;

// ThenStep runs its first argument first, so the low-ink step works on the value as looked up and
// the zero is written last. Swapping the two would let the low-ink step see the cleared plane.
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkBlankClearRow =
    Member<WalkRow<Four<Planes>, LowInkThenClear<Planes>>, Planes>;
// Differs from the family without clearing at 4 to 9 planes: at 8 planes that one records Means,
// this one TopLeft.
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkBlankClearBlock =
    Member<WalkBlock<Four<Planes>, LowInkThenClear<Planes>>, Planes>;
template <int Planes>
constexpr SeparateLineFn SeparateFourLowInkBlankClearDirect =
    Member<WalkDirect<Four<Planes>, LowInkThenClear<Planes>>, Planes>;

// The third slot holds the no-op instead of null because a null slot stands for a plane count that
// is not served and makes selection fail.
template <int Planes>
struct SeparateFourBlankClearFirst
    : FirstSlots<SeparateFourBlankClearRow<Planes>, SeparateFourBlankClearBlock<Planes>,
                 &SeparateLineNoOp> {};
template <int Planes>
struct SeparateFourBlankClearSecond : SecondSlots<SeparateFourBlankClearDirect<Planes>> {};
template <int Planes>
struct SeparateFourLowInkBlankClearFirst
    : FirstSlots<SeparateFourLowInkBlankClearRow<Planes>, SeparateFourLowInkBlankClearBlock<Planes>,
                 &SeparateLineNoOp> {};
template <int Planes>
struct SeparateFourLowInkBlankClearSecond
    : SecondSlots<SeparateFourLowInkBlankClearDirect<Planes>> {};

}  // namespace

// Each table has nine rows, 4 to 12 planes, and then the row with key -1 that stops the search.
const SeparationKernelRow* const kSeparateFourBlankClearFirst =
    KernelTable<SeparateFourBlankClearFirst, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourBlankClearSecond =
    KernelTable<SeparateFourBlankClearSecond, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourLowInkBlankClearFirst =
    KernelTable<SeparateFourLowInkBlankClearFirst, FourChannelPlanes>::kRows;
const SeparationKernelRow* const kSeparateFourLowInkBlankClearSecond =
    KernelTable<SeparateFourLowInkBlankClearSecond, FourChannelPlanes>::kRows;

}  // namespace zav

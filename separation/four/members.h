// The four-channel kernel tables, rows for 4 to 12 planes. Their members, one per role and plane
// count, hand the plane count to the walk of their role (separation/walk.h) with the four-channel
// look-up (four_channels.h); members of one node width share that walk.
//
//   kSeparateFourFirst        SeparateFourRow<Planes>, SeparateFourBlock<Planes>,
//                             SeparateFourHalve<Planes>
//   kSeparateFourSecond       SeparateFourDirect<Planes> twice, SeparateLineNoOp
//   kSeparateFourLowInk...    the same with the low-ink step (low_ink.h)
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparationKernelRow* const kSeparateFourFirst;
extern const SeparationKernelRow* const kSeparateFourSecond;
extern const SeparationKernelRow* const kSeparateFourLowInkFirst;
extern const SeparationKernelRow* const kSeparateFourLowInkSecond;

}  // namespace zav

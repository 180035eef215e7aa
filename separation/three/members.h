// The three-channel kernel tables, rows for 1 and 4 to 12 planes. Their members, one per role and
// plane count, hand the plane count to the walk of their role (separation/walk.h); members of one
// node width share that walk.
//
//   kSeparateThreeFirst         SeparateThreeRow<Planes>, SeparateThreeBlock<Planes>,
//                               SeparateThreeHalve<Planes>
//   kSeparateThreeSecond        SeparateThreeDirect<Planes> twice, SeparateLineNoOp
//   kSeparateThreeFill          SeparateThreeFillRow<Planes>, SeparateThreeFillBlock<Planes>,
//                               SeparateLineNoOp (aux: FillInkParams)
//   kSeparateThreeLowInk...     as first and second with the low-ink step (low_ink.h), for 4 to
//                               12 planes: the one-plane rows hold no kernels
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparationKernelRow* const kSeparateThreeFirst;
extern const SeparationKernelRow* const kSeparateThreeSecond;
extern const SeparationKernelRow* const kSeparateThreeFill;
extern const SeparationKernelRow* const kSeparateThreeLowInkFirst;
extern const SeparationKernelRow* const kSeparateThreeLowInkSecond;

}  // namespace zav

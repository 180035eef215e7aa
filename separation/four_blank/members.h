// The blank-clearing four-channel kernel tables, rows for 4 to 12 planes: the four-channel walks
// with blank clearing of the ink-10 plane (clear_blank_ink.h), alone or after the low-ink step.
// There is no Halve member: creation never combines blank clearing with one output pixel per two
// input pixels, so slot 3 of the first tables' rows is the no-op.
//
//   kSeparateFourBlankClearFirst         SeparateFourBlankClearRow<Planes>,
//                                        SeparateFourBlankClearBlock<Planes>, SeparateLineNoOp
//   kSeparateFourBlankClearSecond        SeparateFourBlankClearDirect<Planes> twice,
//                                        SeparateLineNoOp
//   kSeparateFourLowInkBlankClear...     the same after the low-ink step
#pragma once

#include "separation/kernel.h"

namespace zav {

extern const SeparationKernelRow* const kSeparateFourBlankClearFirst;
extern const SeparationKernelRow* const kSeparateFourBlankClearSecond;
extern const SeparationKernelRow* const kSeparateFourLowInkBlankClearFirst;
extern const SeparationKernelRow* const kSeparateFourLowInkBlankClearSecond;

}  // namespace zav

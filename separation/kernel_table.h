// Kernel tables built from their members: one row for each plane count of a list, its slots given
// by the family's slot template at that count, then the end row. A table names each role once,
// whatever the number of plane counts it serves.
//
//   template <int Planes>
//   struct SeparateFourSecond : SecondSlots<SeparateFourDirect<Planes>> {};
//   const SeparationKernelRow* const kSeparateFourSecond =
//       KernelTable<SeparateFourSecond, FourChannelPlanes>::kRows;
#pragma once

#include "separation/kernel.h"

namespace zav {

// A list of plane counts, each a row key: ascending and none the end key, since FindKernelRow
// stops at the first equal key and at the end row.
template <int... Planes>
struct PlaneCounts {
  static constexpr bool Ascending() {
    const int keys[] = {Planes...};
    int previous = kEndOfKernelTable;
    for (const int key : keys) {
      if (key <= previous) return false;
      previous = key;
    }
    return true;
  }
};

// 1 and 4 to 12 planes for three input channels; 4 to 12 for four.
using ThreeChannelPlanes = PlaneCounts<1, 4, 5, 6, 7, 8, 9, 10, 11, 12>;
using FourChannelPlanes = PlaneCounts<4, 5, 6, 7, 8, 9, 10, 11, 12>;

// The slots of one row: Row, Block, Halve in a first table; FillRow, FillBlock and the no-op in the
// fill table.
template <SeparateLineFn Row, SeparateLineFn Block, SeparateLineFn Halve>
struct FirstSlots {
  static constexpr SeparateLineFn kSlots[3] = {Row, Block, Halve};
};
// A second table's row: its Direct member for two lines and for one, the no-op for one output
// pixel per two input pixels.
template <SeparateLineFn Direct>
struct SecondSlots {
  static constexpr SeparateLineFn kSlots[3] = {Direct, Direct, &SeparateLineNoOp};
};
// A plane count that the family does not serve: selection fails on it.
struct NoSlots {
  static constexpr SeparateLineFn kSlots[3] = {nullptr, nullptr, nullptr};
};

template <template <int> class Slots, class Counts>
struct KernelTable;

template <template <int> class Slots, int... Planes>
struct KernelTable<Slots, PlaneCounts<Planes...>> {
  static constexpr SeparationKernelRow kRows[] = {
      {Planes, {Slots<Planes>::kSlots[0], Slots<Planes>::kSlots[1], Slots<Planes>::kSlots[2]}}...,
      {kEndOfKernelTable, {}}};
  static_assert(PlaneCounts<Planes...>::Ascending());
};

}  // namespace zav

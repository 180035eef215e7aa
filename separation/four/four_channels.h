// The four-channel look-up: a 32 x 32 x 32 x 32 grid read at dithered coordinates, without
// interpolation between nodes. All four coordinates move together by one offset, and the nodes
// the shifted coordinates fall on are averaged: the jitter and the rounding addend stand in for
// the fractions between nodes.
//
// Row pairs and uniform blocks average four nodes a quarter of the dither range apart; the corners
// of a block that is not uniform average two nodes half the range apart.
#pragma once

#include <stdint.h>

#include "colour/tables/table_set.h"
#include "separation/input.h"
#include "separation/node.h"

namespace zav {

inline constexpr uint32_t kFourGridAxisBits = 5;  // 32 nodes a side
inline constexpr uint32_t kQuarterOffset = 64;
inline constexpr uint32_t kHalfOffset = 128;

template <int W>
class FourChannels {
 public:
  static constexpr int kWords = W;
  static constexpr int kChannels = 4;
  static constexpr uint32_t kSmoothLimits[4] = {8, 8, 20, 8};

  FourChannels(const KernelArgs& args, int)
      : sets_{args.tableSets[0], args.tableSets[1]}, axis_(args.tableSets[0]->axis) {}

  // The node that the pixel's coordinates, each plus offset, fall on, in the grid of its type.
  // Both pixel types take their coordinates from the primary set's axis.
  Node<W> At(const Pixel<4>& p, uint32_t offset) const {
    constexpr uint32_t last = (1u << kFourGridAxisBits) - 1;
    uint32_t index = 0;
    // The axis ends on node 31 with fraction 0, so no offset below 256 steps off the grid; the
    // mask only keeps a damaged axis inside it.
    for (int c = 0; c < 4; ++c) index = index << kFourGridAxisBits | (((axis_[p.c[c]] + offset) >> 8) & last);
    return LoadNode<W>(sets_[p.type]->grid + uint64_t{index} * W);
  }

  // The mean of the nodes at offset, offset + 64, + 128 and + 192.
  Node<W> Quad(const Pixel<4>& p, uint32_t offset, uint32_t addend) const {
    return MeanOfFour(At(p, offset), At(p, offset + kQuarterOffset), At(p, offset + kHalfOffset),
                      At(p, offset + kHalfOffset + kQuarterOffset), addend);
  }
  Node<W> Blend(const Pixel<4>& p, uint32_t base, uint32_t state) const {
    return Quad(p, base >> 2, (state >> 21) & 3);
  }
  // The mean of the nodes at half the jitter base and 128 further.
  Node<W> Corner(const Pixel<4>& p, uint32_t base, uint32_t state) const {
    return MeanOfTwo(At(p, base >> 1), At(p, (base >> 1) + kHalfOffset), (state >> 22) & 1);
  }

  const SeparationTableSet& Set(uint32_t type) const { return *sets_[type]; }

 private:
  const SeparationTableSet* sets_[2];
  const uint32_t* axis_;
};

}  // namespace zav

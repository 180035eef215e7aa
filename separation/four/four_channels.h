// The four-channel look-up: a 32 x 32 x 32 x 32 grid read at dithered coordinates, without
// interpolation between nodes. All four coordinates move together by one offset, and the nodes
// the shifted coordinates fall on are averaged: the jitter and the rounding addend stand in for
// the fractions between nodes.
//
// Row pairs and uniform blocks average four nodes a quarter of the dither range apart; the corners
// of a block that is not uniform average two nodes half the range apart.
#pragma once

#include <stdint.h>

#include "core/vector.h"
#include "separation/input.h"
#include "separation/node.h"
#include "tables/table_set.h"

namespace zav {

inline constexpr uint32_t kFourGridAxisBits = 5;  // 32 nodes a side
inline constexpr uint32_t kQuarterOffset = 64;
inline constexpr uint32_t kHalfOffset = 128;

// The lanes of the look-up's offsets, as the uniform samples and the rounding addends take them:
// a table read costs fewer operations than spreading one number over the lanes.
struct FourLanes {
  static constexpr uint32_t kLanes = sizeof(U16x8) / sizeof(uint16_t);
  static constexpr uint32_t kAddends = 4;
  // Blend's offsets at every quarter of a base (below kQuarterOffset): lanes 2k and 2k + 1 hold
  // the offset plus kQuarterOffset k.
  alignas(16) uint16_t quadOffsets[kQuarterOffset][kLanes];
  // The rounding addends of Quad, 0 to 3, in every lane.
  alignas(16) uint16_t addends[kAddends][kLanes];
};
inline constexpr FourLanes kFourLanes = [] {
  FourLanes lanes{};
  for (uint32_t offset = 0; offset < kQuarterOffset; ++offset)
    for (uint32_t lane = 0; lane < FourLanes::kLanes; ++lane)
      lanes.quadOffsets[offset][lane] = static_cast<uint16_t>(offset + kQuarterOffset * (lane / 2));
  for (uint32_t addend = 0; addend < FourLanes::kAddends; ++addend)
    for (uint16_t& lane : lanes.addends[addend]) lane = static_cast<uint16_t>(addend);
  return lanes;
}();

template <int W>
class FourChannels {
 public:
  static constexpr int kWords = W;
  static constexpr int kChannels = 4;
  static constexpr uint32_t kSmoothLimits[4] = {8, 8, 20, 8};

  FourChannels(const KernelArgs& args, int)
      : sets_{args.tableSets[0], args.tableSets[1]},
        grids_{args.tableSets[0]->grid, args.tableSets[1]->grid},
        axis_(args.tableSets[0]->axis) {}

  // The mean of the nodes at offset, offset + 64, + 128 and + 192.
  [[gnu::always_inline]] Node<W> Quad(const Pixel<4>& p, uint32_t offset, uint32_t addend) const {
    return QuadAt(p,
                  OffsetPairs(0, kQuarterOffset, kHalfOffset, kHalfOffset + kQuarterOffset, offset),
                  addend);
  }
  [[gnu::always_inline]] Node<W> Blend(const Pixel<4>& p, uint32_t base, uint32_t state) const {
    return QuadAt(p, LoadU16x8(kFourLanes.quadOffsets[(base >> 2) % kQuarterOffset]),
                  (state >> 21) & 3);
  }
  // The mean of the nodes at half the jitter base and 128 further.
  [[gnu::always_inline]] Node<W> Corner(const Pixel<4>& p, uint32_t base, uint32_t state) const {
    const uint32_t* grid = grids_[p.type];
    if (OnNode(p)) return NodeAt(grid, OwnNode(p));
    const U32x4 index = Indices(p, OffsetPairs(0, kHalfOffset, 0, 0, base >> 1));
    return MeanOfTwo(NodeAt(grid, index[0]), NodeAt(grid, index[1]), (state >> 22) & 1);
  }

  // A colour on a node gives that node at every jitter and rounding, so a run of it can be written
  // without look-ups.
  bool Exact(const Pixel<4>& p, Node<W>& node) const {
    if (!OnNode(p)) return false;
    node = NodeAt(grids_[p.type], OwnNode(p));
    return true;
  }

  const SeparationTableSet& Set(uint32_t type) const { return *sets_[type]; }

 private:
  static constexpr uint32_t kLast = (1u << kFourGridAxisBits) - 1;

  // Quad at the offsets of Indices.
  [[gnu::always_inline]] Node<W> QuadAt(const Pixel<4>& p, U16x8 offsets, uint32_t addend) const {
    // A colour on a node reads its own node four times, and the mean of equal nodes is that
    // node: no test for it pays its way in a photograph.
    const U32x4 index = Indices(p, offsets);
    const uint32_t* grid = grids_[p.type];
    return MeanOfFour(NodeAt(grid, index[0]), NodeAt(grid, index[1]), NodeAt(grid, index[2]),
                      NodeAt(grid, index[3]),
                      LoadU16x8(kFourLanes.addends[addend % FourLanes::kAddends]));
  }

  // Coordinates without fractions (paper, solid inks) read their own node at every offset below
  // 256, and the mean of equal nodes is that node whatever the rounding addend. Coordinates are
  // 8.8 fixed point, from the primary set's axis whatever the pixel's type.
  bool OnNode(const Pixel<4>& p) const {
    return ((axis_[p.c[0]] | axis_[p.c[1]] | axis_[p.c[2]] | axis_[p.c[3]]) & 0xFF) == 0;
  }
  // The offsets of Indices: lanes 2k and 2k + 1 both hold offset k plus `offset`, to 16 bits.
  static U16x8 OffsetPairs(uint32_t o0, uint32_t o1, uint32_t o2, uint32_t o3, uint32_t offset) {
    const U16x8 lanes = {Low16(o0), Low16(o0), Low16(o1), Low16(o1),
                         Low16(o2), Low16(o2), Low16(o3), Low16(o3)};
    return lanes + Low16(offset);
  }
  // The node indices of the pixel's coordinates, each plus the offset of a lane: one lane a
  // sample. Two channels share each 32-bit lane, one to a 16-bit half: bits 8 to 12 of a sum, the
  // node, depend on the low 16 bits of its terms alone. Multiplying the low half's node by 2048
  // puts it 5 bits below the high half's node, so that the pair reads as a 10-bit index; the
  // four channels' index is two such pairs. Only bits 8 to 12 of each sum are kept, as a mask of
  // the node would keep them. The axis ends on node 31 with fraction 0, so no offset below 256
  // steps off the grid; the masks only keep a damaged axis inside it.
  U32x4 Indices(const Pixel<4>& p, U16x8 offsets) const {
    const auto pairIndex = [&](int high, int low) {
      const uint16_t h = Low16(axis_[p.c[high]]), l = Low16(axis_[p.c[low]]);
      const U16x8 coordinates = U16x8{l, h, l, h, l, h, l, h} + offsets;
      const U16x8 nodes = (coordinates >> 8) & static_cast<uint16_t>(kLast);
      return reinterpret_cast<U32x4>(nodes * U16x8{2048, 1, 2048, 1, 2048, 1, 2048, 1});
    };
    // pairIndex(0, 1) is (node 0 x 32 + node 1) x 2048, pairIndex(2, 3) likewise.
    return pairIndex(0, 1) >> 1 | pairIndex(2, 3) >> 11;
  }
  static constexpr uint16_t Low16(uint32_t v) { return static_cast<uint16_t>(v); }
  uint32_t OwnNode(const Pixel<4>& p) const {
    uint32_t index = 0;
    for (int c = 0; c < 4; ++c) index = index << kFourGridAxisBits | ((axis_[p.c[c]] >> 8) & kLast);
    return index;
  }
  static Node<W> NodeAt(const uint32_t* grid, uint32_t index) {
    return LoadNode<W>(grid + uint64_t{index} * W);
  }
  const SeparationTableSet* sets_[2];
  const uint32_t* grids_[2];
  const uint32_t* axis_;
};

}  // namespace zav

// The three-channel look-up: a 64 x 64 x 64 grid read at a dithered coordinate, without
// interpolation between nodes.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"
#include "tables/table_set.h"

namespace zav {

inline constexpr uint32_t kThreeGridAxisBits = 6;  // 64 nodes a side
inline constexpr uint32_t kSecondSampleOffset = 128;

// The three coordinates of a pixel ride in 16-bit lanes of one word, channel c in lane c, so that
// one addition offsets all three.
inline constexpr uint64_t kEveryLane = 1 | uint64_t{1} << 16 | uint64_t{1} << 32;
struct OffsetLanes {
  uint64_t of[256];
};
inline constexpr OffsetLanes kOffsetLanes = [] {
  OffsetLanes lanes{};
  for (uint32_t offset = 0; offset < 256; ++offset) lanes.of[offset] = offset * kEveryLane;
  return lanes;
}();

// Every node read goes through a filter before it is used; the plain one passes it on. A filter
// that can be off for a whole call says so with `static bool Off(const KernelArgs&)`.
template <int W>
struct PassNodes {
  PassNodes(const KernelArgs&, int) {}
  Node<W> operator()(const Node<W>& node, const Pixel<3>&) const { return node; }
};

template <int W, template <int> class Filter = PassNodes>
class ThreeChannels {
 public:
  static constexpr int kWords = W;
  static constexpr int kChannels = 3;
  static constexpr uint32_t kSmoothLimits[3] = {8, 8, 20};

  // The look-up that stands for this one in a call whose filter is off: the walks take it for the
  // whole call, so that no node meets a filter that would pass it on.
  using Unfiltered = ThreeChannels<W>;
  static bool FilterOff(const KernelArgs& args) requires requires { Filter<W>::Off(args); }
  { return Filter<W>::Off(args); }

  ThreeChannels(const KernelArgs& args, int planes)
      : sets_{args.tableSets[0], args.tableSets[1]},
        grids_{args.tableSets[0]->grid, args.tableSets[1]->grid},
        filter_(args, planes) {
    // Only bits 8 to 13 of a coordinate plus an offset name its node, and those bits of a sum
    // depend only on the same bits and below of its terms: the low 14 bits of a coordinate are
    // all it needs to keep.
    const uint32_t* const axis = args.tableSets[0]->axis;
    for (int v = 0; v < 256; ++v) {
      const uint64_t coordinate = axis[v] & kKeptCoordinateBits;
      for (int c = 0; c < 3; ++c) lanes_[c][v] = coordinate << (kLaneBits * c);
      offsets_[v] = kOffsetLanes.of[v];
    }
  }

  // Both pixel types take their coordinates from the primary set's axis. Offsets are jitter
  // values, below 256 (no more bits are read).
  [[gnu::always_inline]] Node<W> At(const Pixel<3>& p, uint32_t offset) const {
    return NodeAt(p, IndexOf(Coordinates(p) + InEveryLane(offset)));
  }

  // The mean of the nodes at offset and offset + 128.
  [[gnu::always_inline]] Node<W> Pair(const Pixel<3>& p, uint32_t offset, uint32_t addend) const {
    const uint64_t first = Coordinates(p) + InEveryLane(offset);
    const uint64_t second = first + kSecondSampleOffset * kEveryLane;
    return MeanOfTwo(NodeAt(p, IndexOf(first)), NodeAt(p, IndexOf(second)), addend);
  }
  [[gnu::always_inline]] Node<W> Blend(const Pixel<3>& p, uint32_t base, uint32_t state) const {
    return Pair(p, base >> 1, (state >> 22) & 1);
  }
  [[gnu::always_inline]] Node<W> Corner(const Pixel<3>& p, uint32_t base, uint32_t) const {
    return At(p, base);
  }

  // A colour whose coordinates have no fraction reads one node at every offset below 256, and the
  // mean of equal nodes is that node whatever the rounding.
  bool Exact(const Pixel<3>& p, Node<W>& node) const {
    if ((Coordinates(p) & kFractionBits) != 0) return false;
    node = At(p, 0);
    return true;
  }

  const SeparationTableSet& Set(uint32_t type) const { return *sets_[type]; }

 private:
  // A lane holds at most 0x3FFF + 383.
  static constexpr int kLaneBits = 16;
  static constexpr uint32_t kKeptCoordinateBits = 0x3FFF;
  static constexpr uint64_t kFractionBits = 0xFF * kEveryLane;
  static constexpr uint64_t kNodeBits = 0x3F00 * kEveryLane;
  // One product moves the node bits of lanes 0, 1 and 2 to bits 58, 52 and 46, where the top 18
  // bits read g0 << 12 | g1 << 6 | g2; the other partial products land below bit 46 or above 63
  // (checked for every node triple by the tests).
  static constexpr uint64_t kGatherNodes = uint64_t{1} << 50 | uint64_t{1} << 28 | uint64_t{1} << 6;
  static constexpr int kGatheredShift = 46;

  // An offset in every lane: one load, where the product would take a chain of shifts. The
  // look-up keeps its own copy, which the pixel loops reach from the look-up's address.
  uint64_t InEveryLane(uint32_t offset) const { return offsets_[offset & 0xFF]; }
  [[gnu::always_inline]] uint64_t Coordinates(const Pixel<3>& p) const {
    return lanes_[0][p.c[0]] + lanes_[1][p.c[1]] + lanes_[2][p.c[2]];
  }
  // The grid index of the nodes at three lane coordinates.
  static constexpr uint32_t IndexOf(uint64_t coordinates) {
    return static_cast<uint32_t>(((coordinates & kNodeBits) * kGatherNodes) >> kGatheredShift);
  }

  [[gnu::always_inline]] Node<W> NodeAt(const Pixel<3>& p, uint32_t index) const {
    return filter_(LoadNode<W>(grids_[p.type] + uint64_t{index} * W), p);
  }

  const SeparationTableSet* sets_[2];
  const uint32_t* grids_[2];
  Filter<W> filter_;
  uint64_t lanes_[3][256];  // lanes_[c][v]: the kept coordinate of level v in lane c
  uint64_t offsets_[256];   // kOffsetLanes
};

}  // namespace zav

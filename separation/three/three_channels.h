// The three-channel look-up: a 64 x 64 x 64 grid read at a dithered coordinate, without
// interpolation between nodes.
#pragma once

#include <stdint.h>

#include "colour/tables/table_set.h"
#include "separation/input.h"
#include "separation/node.h"

namespace zav {

inline constexpr uint32_t kThreeGridAxisBits = 6;  // 64 nodes a side
inline constexpr uint32_t kSecondSampleOffset = 128;

// Every node read goes through a filter before it is used; the plain one passes it on.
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

  ThreeChannels(const KernelArgs& args, int planes)
      : sets_{args.tableSets[0], args.tableSets[1]},
        grids_{args.tableSets[0]->grid, args.tableSets[1]->grid},
        axis_(args.tableSets[0]->axis),
        filter_(args, planes) {}

  // Both pixel types take their coordinates from the primary set's axis.
  [[gnu::always_inline]] Node<W> At(const Pixel<3>& p, uint32_t offset) const {
    // The axis ends on node 63 with fraction 0, so no offset below 256 steps off the grid; the
    // masks only keep a damaged axis inside it.
    const uint32_t g0 = ((axis_[p.c[0]] + offset) >> 8) & kLast;
    const uint32_t g1 = ((axis_[p.c[1]] + offset) >> 8) & kLast;
    const uint32_t g2 = ((axis_[p.c[2]] + offset) >> 8) & kLast;
    return NodeAt(p, g0 << (2 * kThreeGridAxisBits) | g1 << kThreeGridAxisBits | g2);
  }

  // The mean of the nodes at offset and offset + 128.
  [[gnu::always_inline]] Node<W> Pair(const Pixel<3>& p, uint32_t offset, uint32_t addend) const {
    return MeanOfTwo(At(p, offset), At(p, offset + kSecondSampleOffset), addend);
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
    if (((axis_[p.c[0]] | axis_[p.c[1]] | axis_[p.c[2]]) & 0xFF) != 0) return false;
    node = At(p, 0);
    return true;
  }

  const SeparationTableSet& Set(uint32_t type) const { return *sets_[type]; }

 private:
  static constexpr uint32_t kLast = (1u << kThreeGridAxisBits) - 1;

  [[gnu::always_inline]] Node<W> NodeAt(const Pixel<3>& p, uint32_t index) const {
    return filter_(LoadNode<W>(grids_[p.type] + uint64_t{index} * W), p);
  }

  const SeparationTableSet* sets_[2];
  const uint32_t* grids_[2];
  const uint32_t* axis_;
  Filter<W> filter_;
};

}  // namespace zav

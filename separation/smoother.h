// Smoothing: along a run of units whose compared pixels are near and of one type, each dithered
// value is averaged with the one before.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"

namespace zav {

// The smoothing test of a unit against the one before: one type, and every channel within its
// limit.
template <class Look>
[[gnu::always_inline]] inline bool SmoothsWith(const Pixel<Look::kChannels>& p,
                                               const Pixel<Look::kChannels>& before) {
  bool near = p.type == before.type;
  for (int c = 0; c < Look::kChannels; ++c)
    near &= Within(p.c[c], before.c[c], Look::kSmoothLimits[c]);
  return near;
}

// The smoothing run: a dithered value is averaged with the one before when their compared pixels
// are near and of one type.
template <class Look>
class Smoother {
  static constexpr int C = Look::kChannels;
  using NodeT = Node<Look::kWords>;

 public:
  [[gnu::always_inline]] void Apply(NodeT& node, const Pixel<C>& compared, uint32_t addend) {
    Apply(node, 0u - static_cast<uint64_t>(SmoothsWith<Look>(compared, values_)), addend);
    values_ = compared;
  }
  // The same, where the walk has compared the pixels already: near is all ones when they are
  // near, else 0. Photographs leave nearness to chance, so neither the comparison nor the choice
  // branches.
  [[gnu::always_inline]] void Apply(NodeT& node, uint64_t near, uint32_t addend) {
    const NodeT mean = MeanOfTwo(previous_, node, addend);
    const uint64_t take = started_ & near;
    const uint32_t takeWord = static_cast<uint32_t>(take);
    for (int k = 0; k < Look::kWords; k += 2) {
      if (k + 1 >= Look::kWords) {
        node.w[k] = (mean.w[k] & takeWord) | (node.w[k] & ~takeWord);
      } else {
        SetWordPair(node, k, (WordPair(mean, k) & take) | (WordPair(node, k) & ~take));
      }
    }
    previous_ = node;
    started_ = ~uint64_t{0};
  }
  void End() { started_ = 0; }

 private:
  uint64_t started_ = 0;  // all ones once a unit is recorded: the run has a value before
  Pixel<C> values_{};
  NodeT previous_{};
};

}  // namespace zav

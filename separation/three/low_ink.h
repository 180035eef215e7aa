// The three-channel low-ink step: a light plane-0 or plane-2 value is looked up once more at the
// low-ink offset, without jitter, and kept while the same colour follows.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"

namespace zav {

inline constexpr int32_t kLowInkFirstOffset = 192;  // halved before every re-look-up: 96, 48, ...

template <class Look>
class ThreeLowInk {
  static constexpr int W = Look::kWords;
  using PixelT = Pixel<3>;
  static constexpr int kPlanes[2] = {0, 2};

 public:
  ThreeLowInk(const KernelArgs& args, const Look& look, int) : look_(look) {
    for (uint32_t type = 0; type < 2; ++type)
      for (int j = 0; j < 2; ++j)
        threshold_[type][j] = args.tableSets[type]->lowInkThreshold[kPlanes[j]];
  }

  void Blended(Node<W>& node, const PixelT& key, const PixelT&) {
    bool light[2];
    for (int j = 0; j < 2; ++j) {
      const uint32_t value = PlaneOf(node, kPlanes[j]);
      light[j] = value >= 1 && value <= threshold_[key.type][j];
    }
    if (!light[0] && !light[1]) {
      reuse_ = false;
    } else {
      const bool same = reuse_ && SameValues(key, previousKey_) &&
                        static_cast<int32_t>(key.type) == previousType_;
      if (!same) {
        offset_ >>= 1;
        const Node<W> again = look_.Pair(key, static_cast<uint32_t>(offset_), 0);
        for (int j = 0; j < 2; ++j) kept_[j] = PlaneOf(again, kPlanes[j]);
        reuse_ = true;
      }
      for (int j = 0; j < 2; ++j)
        if (light[j]) SetPlane(node, kPlanes[j], kept_[j]);
    }
    previousKey_ = key;
    previousType_ = static_cast<int32_t>(key.type);
  }

  void Cornered(Node<W> (&)[4], const PixelT (&)[4]) {
    reuse_ = false;
    previousType_ = kNoType;
  }

 private:
  static constexpr int32_t kNoType = -1;
  const Look& look_;
  uint32_t threshold_[2][2];
  int32_t offset_ = kLowInkFirstOffset;
  bool reuse_ = false;
  uint32_t kept_[2] = {0, 0};
  PixelT previousKey_{};
  int32_t previousType_ = kNoType;
};

}  // namespace zav

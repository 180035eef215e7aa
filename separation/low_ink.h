// The low-ink step that both channel families share: a light value of plane 0 or plane 2 (not 0,
// at most that plane's threshold in the table set of the key's type) is replaced by what a second
// look-up of the key gives, without jitter or rounding addend. The offset of that look-up starts
// anew in every call and shrinks before each re-look-up. A step whose key and type equal those
// recorded by the step just before, when that one re-looked-up or reused, takes the kept values
// again and leaves the offset alone; a block taken corner by corner ends such a run.
//
// The key is the pixel of a Row pair or the channel means of a uniform block. A family names its
// re-look-up: Sample, the look-up's own sampling function (Sample(key, offset, addend)), the offset
// before the first one, and the bits by which the offset shrinks before each.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"
#include "tables/table_set.h"

namespace zav {

// What a uniform block records as the key the next block is compared with: its channel means, or
// its top-left pixel (the pixel smoothing compares). A Row pair's key and top-left pixel are one.
enum class LowInkKey { Means, TopLeft };

template <class Look>
using LowInkSample = Node<Look::kWords> (Look::*)(const Pixel<Look::kChannels>&, uint32_t,
                                                  uint32_t) const;

template <class Look, LowInkSample<Look> Sample, int32_t FirstOffset, int OffsetShift,
          LowInkKey Key>
class LowInkStep {
  static constexpr int W = Look::kWords;
  using PixelT = Pixel<Look::kChannels>;
  static constexpr int kPlanes[2] = {0, 2};
  static constexpr int32_t kNoType = -1;

 public:
  LowInkStep(const KernelArgs& args, const Look& look, int) : look_(look) {
    for (uint32_t type = 0; type < 2; ++type)
      for (int j = 0; j < 2; ++j)
        threshold_[type][j] = args.tableSets[type]->lowInkThreshold[kPlanes[j]];
  }

  void Blended(Node<W>& node, const PixelT& key, const PixelT& compared) {
    bool light[2];
    for (int j = 0; j < 2; ++j) {
      const uint32_t value = PlaneOf(node, kPlanes[j]);
      light[j] = value != 0 && value <= threshold_[key.type][j];
    }
    if (!light[0] && !light[1]) {
      reuse_ = false;
    } else {
      const bool same = reuse_ && SameValues(key, previousKey_) &&
                        static_cast<int32_t>(key.type) == previousType_;
      if (!same) {
        offset_ >>= OffsetShift;
        const Node<W> again = (look_.*Sample)(key, static_cast<uint32_t>(offset_), 0);
        for (int j = 0; j < 2; ++j) kept_[j] = PlaneOf(again, kPlanes[j]);
        reuse_ = true;
      }
      for (int j = 0; j < 2; ++j)
        if (light[j]) SetPlane(node, kPlanes[j], kept_[j]);
    }
    previousKey_ = Key == LowInkKey::Means ? key : compared;
    previousType_ = static_cast<int32_t>(key.type);
  }

  void Cornered(Node<W> (&)[4], const PixelT (&)[4]) {
    reuse_ = false;
    previousType_ = kNoType;
  }

 private:
  const Look& look_;
  uint32_t threshold_[2][2];  // [pixel type][plane 0, plane 2]
  int32_t offset_ = FirstOffset;
  bool reuse_ = false;  // the step before re-looked-up or reused: kept_ holds its values
  uint32_t kept_[2] = {0, 0};
  PixelT previousKey_{};
  int32_t previousType_ = kNoType;
};

}  // namespace zav

// Blank clearing: on a blank input pixel (all four channels 0) the plane of ink id 10 is written as
// 0, whatever the grid holds there, unless the pixel's attribute byte protects it. A uniform block
// is blank when its channel means are, and its top-left attribute byte decides; a block taken
// corner by corner clears each blank corner by its own attribute byte. Only what is written
// changes: smoothing and the low-ink step's kept values still see the looked-up value.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"
#include "tables/plane_line_set.h"

namespace zav {

// A pixel marked direct, or marked protected, keeps its ink-10 value.
inline constexpr uint32_t kBlankProtectedPixel = 0x10;
inline constexpr uint32_t kBlankProtectMask = kDirectPixel | kBlankProtectedPixel;
static_assert(kBlankProtectMask == 0x14);
inline constexpr int32_t kNoBlankPlane = -1;

template <class Look>
class ClearBlankInk {
  static constexpr int W = Look::kWords;
  using PixelT = Pixel<4>;

 public:
  // What it writes follows from the pixel alone, so a run of one colour repeats it.
  static constexpr bool kStateless = true;

  // The plane line set names the plane once, at creation; an index outside the member's planes
  // (which creation never gives) clears nothing.
  ClearBlankInk(const KernelArgs& args, const Look&, int planes)
      : plane_(args.lineSet->blankPlane >= 0 && args.lineSet->blankPlane < planes
                   ? args.lineSet->blankPlane
                   : kNoBlankPlane) {}

  void Blended(Node<W>& node, const PixelT& key, const PixelT&) const { Clear(node, key); }
  void Cornered(Node<W> (&nodes)[4], const PixelT (&pixels)[4]) const {
    for (int k = 0; k < 4; ++k) Clear(nodes[k], pixels[k]);
  }

 private:
  static constexpr bool IsBlank(const PixelT& p) {
    return (p.c[0] | p.c[1] | p.c[2] | p.c[3]) == 0;
  }
  void Clear(Node<W>& node, const PixelT& p) const {
    if (plane_ != kNoBlankPlane && IsBlank(p) && (p.attribute & kBlankProtectMask) == 0)
      SetPlane(node, plane_, 0);
  }

  int32_t plane_;
};

// Two steps at every site, First before Second.
template <class First, class Second>
class ThenStep {
 public:
  template <class Look>
  ThenStep(const KernelArgs& args, const Look& look, int planes)
      : first_(args, look, planes), second_(args, look, planes) {}

  template <class NodeT, class PixelT>
  void Blended(NodeT& node, const PixelT& key, const PixelT& compared) {
    first_.Blended(node, key, compared);
    second_.Blended(node, key, compared);
  }
  template <class NodeT, class PixelT>
  void Cornered(NodeT (&nodes)[4], const PixelT (&pixels)[4]) {
    first_.Cornered(nodes, pixels);
    second_.Cornered(nodes, pixels);
  }

 private:
  First first_;
  Second second_;
};

}  // namespace zav

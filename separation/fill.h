// The fill option: the amount of one plane (the fill plane) derived from the amounts of the
// others, and the amounts of dark-limited pixels scaled, both in the gain domain of the sample's
// table set. The fill kernels apply it to every grid node they read, then write the planes that
// the fill mode chooses.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/kernel.h"
#include "separation/node.h"
#include "tables/table_set.h"

namespace zav {

enum class FillMode : int32_t {
  Off = -1,
  FillPlaneOnly = 0,
  AllButFillPlane = 1,
  AllPlanes = 2,
};

enum FillFlag : uint32_t {
  kComputeFillAmount = 1,  // the fill plane's amount from the others
  kScaleByLargest = 2,     // scale pixels whose largest channel is at or below the threshold
};

inline constexpr uint32_t kFillUnit = 4096;  // factors and the fill scale: 4096 stands for 1

// Carries the planes bytes of one grid sample through the fill step; largest is the largest input
// channel of the sample (0..255). in and out may be the same array.
void FillInkBytes(const FillInkParams& params, const SeparationTableSet& set, int planes,
                  const uint32_t* in, uint32_t largest, uint32_t* out);

// The look-up filter of the fill kernels: every node read goes through the fill step. Without a
// fill flag the step would give every node back unchanged, so the walks then take the plain
// look-up for the whole call and no node meets the filter.
template <int W>
class FillNodes {
 public:
  static bool Off(const KernelArgs& args) {
    const auto* params = static_cast<const FillInkParams*>(args.aux);
    return !params || params->fillFlags == 0;
  }

  // Only where Off is false.
  FillNodes(const KernelArgs& args, int planes)
      : params_(*static_cast<const FillInkParams*>(args.aux)),
        sets_{args.tableSets[0], args.tableSets[1]},
        planes_(planes) {}

  [[gnu::noinline]] Node<W> operator()(const Node<W>& node, const Pixel<3>& p) const {
    uint32_t bytes[kMaxPlanes];
    for (int i = 0; i < planes_; ++i) bytes[i] = PlaneOf(node, i);
    FillInkBytes(params_, *sets_[p.type], planes_, bytes, LargestChannel(p), bytes);
    Node<W> out{};
    PackGridNodeBytes(out.w, bytes, static_cast<uint32_t>(planes_));
    return out;
  }

 private:
  const FillInkParams& params_;
  const SeparationTableSet* sets_[2];
  int planes_;
};

// The fill mode's write: the planes it leaves out are written as 0.
template <class Look>
class FillOutput {
  static constexpr int W = Look::kWords;
  using PixelT = Pixel<Look::kChannels>;

 public:
  static constexpr bool kStateless = true;
  // Any look-up of the member's width: the fill look-up, or the plain one that stands for it while
  // the fill step is off.
  template <class AnyLook>
  FillOutput(const KernelArgs& args, const AnyLook&, int planes) {
    const auto* params = static_cast<const FillInkParams*>(args.aux);
    const FillMode mode = params ? static_cast<FillMode>(params->fillMode) : FillMode::AllPlanes;
    const int32_t fillPlane = params ? params->fillPlane : -1;
    for (int p = 0; p < W * 4; ++p) {
      const bool isFill = p == fillPlane;
      const bool keep = mode == FillMode::FillPlaneOnly     ? isFill
                        : mode == FillMode::AllButFillPlane ? !isFill
                                                            : true;
      SetPlane(keep_, p, keep && p < planes ? 0xFF : 0);
    }
  }
  void Blended(Node<W>& node, const PixelT&, const PixelT&) const { node = node & keep_; }
  void Cornered(Node<W> (&corners)[4], const PixelT (&)[4]) const {
    for (Node<W>& node : corners) node = node & keep_;
  }

 private:
  Node<W> keep_{};
};

}  // namespace zav

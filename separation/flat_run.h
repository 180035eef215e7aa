// Runs of one colour that lies on a grid node: once written, the rest of the run repeats the bytes
// without look-ups.
#pragma once

#include <stdint.h>

#include "separation/input.h"
#include "separation/node.h"

namespace zav {

template <int W>
constexpr bool SameNode(const Node<W>& a, const Node<W>& b) {
  for (int k = 0; k < W; ++k)
    if (a.w[k] != b.w[k]) return false;
  return true;
}

template <int C>
[[gnu::always_inline]] constexpr bool SamePixel(const Pixel<C>& a, const Pixel<C>& b) {
  return SameValues(a, b) && a.attribute == b.attribute;
}

// A run of one colour that lies on a node. Once a unit of it has written the node itself (the
// smoothing record holds that node, so smoothing keeps it), every further unit of the colour
// writes the same bytes and leaves the record as it is: only the generator moves on.
template <class Look, class Step>
class FlatRun {
  static constexpr int C = Look::kChannels;
  using NodeT = Node<Look::kWords>;

 public:
  static constexpr bool kApplies = requires(const Look& look, const Pixel<C>& p, NodeT& node) {
    look.Exact(p, node);
  }
  &&requires { requires Step::kStateless; };

  // After a unit of pixel p (all its input pixels equal) that recorded `recorded` for smoothing
  // and wrote `written`.
  void Record(const Pixel<C>& p, const NodeT& recorded, const NodeT& written) {
    state_ = State::Unknown;
    pixel_ = p;
    recorded_ = recorded;
    written_ = written;
  }
  // The same, where p is a colour on a node and `recorded` is its node: the run is flat at once.
  void RecordExact(const Pixel<C>& p, const NodeT& recorded, const NodeT& written) {
    Record(p, recorded, written);
    state_ = State::Flat;
  }
  void End() { state_ = State::None; }
  bool Open() const { return state_ != State::None; }
  // True when the next unit, of pixel p, continues the run. Exactness is looked at once a run.
  bool Continues(const Look& look, const Pixel<C>& p) {
    if (state_ == State::None || !SamePixel(p, pixel_)) return false;
    if (state_ == State::Unknown) {
      NodeT exact;
      state_ = look.Exact(p, exact) && SameNode(exact, recorded_) ? State::Flat : State::None;
    }
    return state_ == State::Flat;
  }
  const Pixel<C>& pixel() const { return pixel_; }
  const NodeT& written() const { return written_; }

 private:
  enum class State { None, Unknown, Flat };
  State state_ = State::None;
  Pixel<C> pixel_{};
  NodeT recorded_{};
  NodeT written_{};
};

}  // namespace zav

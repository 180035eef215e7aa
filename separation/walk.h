// The four walks that every separation kernel shares: Row (one input line, output pairs), Block
// (2 x 2 output blocks), Halve (one output pixel per 2 x 2 input pixels) and Direct (Block with
// inks given directly for marked pixels). A kernel member is one walk, a look-up and a step:
//
//   template <int Planes>
//   using Four = FourChannels<NodeWords(Planes)>;
//   template <int Planes>
//   constexpr SeparateLineFn kFourRow = Member<WalkRow<Four<Planes>, NoStep<Four<Planes>>>,
//   Planes>;
//
// The walk owns everything the families share: the written range, the input positions, the
// generator and jitter bases, smoothing, the uniform-block test and the output, gathered a chunk
// of packed nodes at a time. Walks are instantiated by node width, never by plane count.
//
// A look-up Look plugs in with:
//   static constexpr int kWords, kChannels;
//   static constexpr uint32_t kSmoothLimits[kChannels];      // largest |difference| that smooths
//   Look(const KernelArgs&, int planes);
//   Node<kWords> Blend(const Pixel<kChannels>& p, uint32_t base, uint32_t state) const;
//       Row pairs and uniform blocks: the dithered value of p (values and type) at jitter base.
//   Node<kWords> Corner(const Pixel<kChannels>& p, uint32_t base, uint32_t state) const;
//       one pixel of a block that is not uniform.
//   const SeparationTableSet& Set(uint32_t type) const;       // the table set of a pixel type
//   bool Exact(const Pixel<kChannels>& p, Node<kWords>& node) const;   (optional)
//       true, with the node, when every Blend and Corner of p gives that node whatever the base
//       and state (a colour on a node: paper, solid ink). Runs of such a colour are then written
//       without look-ups.
//
// A step Step (NoStep below, the low-ink steps, the fill output, blank clearing) plugs in with:
//   Step(const KernelArgs&, const Look&, int planes);
//   void Blended(Node& node, const Pixel& key, const Pixel& compared);
//       after smoothing on Row pairs and uniform blocks (the node is already recorded for
//       smoothing). key: the values looked up (the pixel, or the block means with TL's type and
//       attribute byte); compared: the pixel whose values smoothing compares (Row: the pixel,
//       blocks: TL).
//   void Cornered(Node (&corners)[4], const Pixel (&pixels)[4]);
//       a block that is not uniform, TL, TR, BL, BR, before anything is written or merged.
//   static constexpr bool kStateless = true;   (optional)
//       Blended and Cornered depend on their arguments alone, so a run of one colour may repeat
//       what it wrote, and a block of colours on nodes is written without look-ups.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "separation/block_batch.h"
#include "separation/input.h"
#include "separation/kernel.h"
#include "separation/node.h"
#include "separation/output.h"
#include "tables/direct_ink_table.h"
#include "tables/gain_curve.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"

// A walk keeps one body for every plane count of its width: the compiler may not clone it per
// count.
#if defined(__GNUC__) && !defined(__clang__)
#define ZAV_ONE_WALK_BODY __attribute__((noinline, noclone))
#else
#define ZAV_ONE_WALK_BODY __attribute__((noinline))
#endif

namespace zav {

// Bit of the output x that pairs a unit with the one before it: pairs of output pixels in Row,
// Block and Direct, single output pixels in Halve.
inline constexpr uint32_t kPairedBit = 2;
inline constexpr uint32_t kHalvePairedBit = 1;
inline constexpr uint32_t kOppositeHalf = 0x80;

// The state n steps on: n steps of s -> m s + c are one step of s -> M s + C, built by squaring.
constexpr uint32_t JumpLineRandom(uint32_t s, uint64_t n) {
  uint32_t totalMultiplier = 1, totalIncrement = 0;
  uint32_t multiplier = kLineRandomMultiplier, increment = kLineRandomIncrement;
  for (; n != 0; n >>= 1) {
    if (n & 1) {
      totalMultiplier *= multiplier;
      totalIncrement = totalIncrement * multiplier + increment;
    }
    increment *= multiplier + 1;
    multiplier *= multiplier;
  }
  return s * totalMultiplier + totalIncrement;
}

// The fewest blocks, uniform and none solid, that a batch blends in one run.
inline constexpr int kPlainRun = 8;

// Units drawn by one Dither::Draw; a multiple of 4.
inline constexpr int kMaxDrawn = kChunkPixels / 2;
static_assert(kMaxDrawn % 4 == 0);

// Unit j's state is s * multiplier[j] + increment[j], for j up to kMaxDrawn.
struct DrawSteps {
  uint32_t multiplier[kMaxDrawn + 1];
  uint32_t increment[kMaxDrawn + 1];
};
constexpr DrawSteps StepsOfDraw() {
  DrawSteps steps{};
  for (int j = 0; j <= kMaxDrawn; ++j) {
    steps.increment[j] = JumpLineRandom(0, static_cast<uint64_t>(j));
    steps.multiplier[j] = JumpLineRandom(1, static_cast<uint64_t>(j)) - steps.increment[j];
  }
  return steps;
}
inline constexpr DrawSteps kDrawSteps = StepsOfDraw();

// The kernel's generator and the jitter bases it hands out.
class Dither {
 public:
  explicit Dither(uint32_t seed) : s_(seed), held_(NewBase(seed)) {}

  // The unit at output x draws a new base when x has the paired bit clear, else takes the held
  // base in the opposite half, so two units of a pair lie 128 apart in the jitter range.
  uint32_t Base(int64_t x, uint32_t pairedBit) {
    if ((static_cast<uint64_t>(x) & pairedBit) == 0) {
      held_ = NewBase(s_);
      return held_;
    }
    return held_ ^ kOppositeHalf;
  }
  uint32_t state() const { return s_; }
  uint32_t SmoothAddend() const { return SmoothAddend(s_); }
  // The smoothing addend of a state drawn earlier.
  static constexpr uint32_t SmoothAddend(uint32_t state) { return (state >> 20) & 1; }
  void Advance() { s_ = NextLineRandom(s_); }
  // What Base and Advance leave after `units` units at x, x + 2, ...: the paired bit alternates
  // from unit to unit, so only the last unit that draws a base matters.
  void Skip(int64_t x, int64_t units, uint32_t pairedBit) {
    if (units <= 0) return;
    const uint64_t last = static_cast<uint64_t>(x + 2 * (units - 1));
    const int64_t drawing = (last & pairedBit) == 0 ? units - 1 : units - 2;
    if (drawing >= 0) held_ = NewBase(JumpLineRandom(s_, static_cast<uint64_t>(drawing)));
    s_ = JumpLineRandom(s_, static_cast<uint64_t>(units));
  }
  // The bases and states of units 0..units-1 at x, x + step, ... where the paired bit alternates
  // from unit to unit, as Base, state and Advance unit by unit give them, and the generator after
  // them. Four states at a time: unit j's is s M_j + C_j, and a unit that does not draw takes the
  // base of the unit before in the opposite half.
  [[gnu::always_inline]] void Draw(int64_t x, int units, uint32_t pairedBit,
                                   uint32_t (&base)[kMaxDrawn], uint32_t (&state)[kMaxDrawn]) {
    if (units <= 0) return;
    const bool firstDraws = (static_cast<uint64_t>(x) & pairedBit) == 0;
    U32x4 before = U32x4{0, 0, 0, held_};  // lane 3: the base of the unit before unit 0
    for (int j = 0; j < units; j += 4) {
      const U32x4 s =
          s_ * LoadU32x4(&kDrawSteps.multiplier[j]) + LoadU32x4(&kDrawSteps.increment[j]);
      const U32x4 drawn = (s >> 24) & 0xFEu;  // NewBase of every lane
      // Lanes 0 and 2 draw when unit 0 does, else lanes 1 and 3.
      const U32x4 b = firstDraws ? __builtin_shufflevector(before, drawn, 4, 4, 6, 6)
                                 : __builtin_shufflevector(before, drawn, 3, 5, 5, 7);
      StoreU32x4(&state[j], s);
      StoreU32x4(&base[j], b ^ (firstDraws ? U32x4{0, kOppositeHalf, 0, kOppositeHalf}
                                           : U32x4{kOppositeHalf, 0, kOppositeHalf, 0}));
      before = drawn;
    }
    const int last = units - 1;
    const bool lastDraws = ((last & 1) == 0) == firstDraws;
    if (lastDraws || last > 0) held_ = NewBase(state[lastDraws ? last : last - 1]);
    s_ = s_ * kDrawSteps.multiplier[units] + kDrawSteps.increment[units];
  }

 private:
  static constexpr uint32_t NewBase(uint32_t s) { return (s >> 24) & 0xFE; }
  uint32_t s_;
  uint32_t held_;
};

// The smoothing run: a dithered value is averaged with the one before when their compared pixels
// are near and of one type.
template <class Look>
class Smoother {
  static constexpr int C = Look::kChannels;
  using NodeT = Node<Look::kWords>;

 public:
  [[gnu::always_inline]] void Apply(NodeT& node, const Pixel<C>& compared, uint32_t addend) {
    Apply(node, 0u - static_cast<uint64_t>(Near(compared)), addend);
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
  [[gnu::always_inline]] bool Near(const Pixel<C>& p) const {
    bool near = p.type == values_.type;
    for (int c = 0; c < C; ++c) near &= Within(p.c[c], values_.c[c], Look::kSmoothLimits[c]);
    return near;
  }
  uint64_t started_ = 0;  // all ones once a unit is recorded: the run has a value before
  Pixel<C> values_{};
  NodeT previous_{};
};

template <class Look>
struct NoStep {
  using NodeT = Node<Look::kWords>;
  using PixelT = Pixel<Look::kChannels>;
  static constexpr bool kStateless = true;
  NoStep(const KernelArgs&, const Look&, int) {}
  void Blended(NodeT&, const PixelT&, const PixelT&) {}
  void Cornered(NodeT (&)[4], const PixelT (&)[4]) {}
};

// Where the pixels of a block that is not uniform take their inks: the grid, or in the Direct
// role the direct ink table for pixels marked direct (a block with such a pixel is never uniform).
template <class Look>
class BlockCorners {
  static constexpr int W = Look::kWords;
  static constexpr int C = Look::kChannels;

 public:
  BlockCorners(const KernelArgs& args, bool direct)
      : direct_(direct), table_(direct ? static_cast<const DirectInkTable*>(args.aux) : nullptr) {}

  bool AllowUniform(const Pixel<C> (&q)[4]) const {
    if (!direct_) return true;
    for (const Pixel<C>& p : q)
      if (p.attribute & kDirectPixel) return false;
    return true;
  }
  // A direct pixel takes the entry of its last channel's value.
  Node<W> Corner(const Look& look, const Pixel<C>& p, uint32_t base, uint32_t state) const {
    if (!direct_ || !(p.attribute & kDirectPixel)) return look.Corner(p, base, state);
    Node<W> node{};
    if (!table_ || !table_->words) return node;
    const uint32_t* entry = DirectEntry(*table_, p.c[C - 1]);
    for (int k = 0; k < W && static_cast<uint32_t>(k) < table_->wordsPerEntry; ++k)
      node.w[k] = entry[k];
    return node;
  }

 private:
  bool direct_;
  const DirectInkTable* table_;
};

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

// The smoothing test of a unit against the one before: one type, and every channel within its
// limit.
template <class Look>
bool SmoothsWith(const Pixel<Look::kChannels>& p, const Pixel<Look::kChannels>& before) {
  bool near = p.type == before.type;
  for (int c = 0; c < Look::kChannels; ++c)
    near &= Within(p.c[c], before.c[c], Look::kSmoothLimits[c]);
  return near;
}

// The four pixels of a block, TL, TR, BL, BR.
template <int C>
using BlockPixels = Pixel<C>[4];

// True when the four pixels are one, attribute bytes and all.
template <int C>
[[gnu::always_inline]] inline bool SolidBlock(const BlockPixels<C>& q) {
  uint32_t differ = 0;
  for (int k = 1; k < 4; ++k) {
    differ |= q[k].attribute ^ q[0].attribute;
    for (int c = 0; c < C; ++c) differ |= q[k].c[c] ^ q[0].c[c];
  }
  return differ == 0;
}

// The uniform test of one block, as the batch makes it: one pixel type, and channels near along
// TL-BR, TR-TL and TR-BL.
template <int C>
bool UniformBlock(const BlockPixels<C>& q) {
  bool uniform = q[0].type == q[1].type && q[0].type == q[2].type && q[0].type == q[3].type;
  for (int c = 0; c < C; ++c)
    uniform &= Within(q[0].c[c], q[3].c[c], kUniformLimit) &&
               Within(q[1].c[c], q[0].c[c], kUniformLimit) &&
               Within(q[1].c[c], q[2].c[c], kUniformLimit);
  return uniform;
}

// The table sets, plane line set and frames a walk needs; false when any is missing, and then the
// kernel writes nothing.
inline bool CanWalk(const KernelArgs& a) {
  return a.lineSet && a.tableSets && a.tableSets[0] && a.tableSets[1] && a.tableSets[0]->grid &&
         a.tableSets[1]->grid && a.inputFrame && a.attributeFrame;
}

template <class Look, class Step>
ZAV_ONE_WALK_BODY void WalkRow(const KernelArgs& a, int planes) {
  constexpr int C = Look::kChannels;
  if (!CanWalk(a)) return;
  PlaneLineSet& set = *a.lineSet;
  const int64_t scale = a.scaleCode;
  const int64_t xs = scale * a.firstPixel;
  StoreWrittenRange(set, {xs, scale * a.endPixel});
  if (a.firstPixel < 0) return;

  PlaneOutput<Look::kWords> out(set, planes, 0, xs);
  const AttributeOutput attributes(set, 0);
  const Look look(a, planes);
  Step step(a, look, planes);
  const InputPixels<C> input(a, 1);
  Dither dither(a.seed);
  Smoother<Look> smoother;
  FlatRun<Look, Step> flat;
  for (int64_t i = a.firstPixel; i < a.endPixel; ++i) {
    const Pixel<C> p = input.At(0, i);
    if constexpr (FlatRun<Look, Step>::kApplies) {
      if (flat.Continues(look, p)) {
        // Pixels whose bytes repeat p's are p; the rest of the run is compared pixel by pixel.
        int64_t run = input.Repeats(i, a.endPixel - i);
        if (run < 1) run = 1;
        while (i + run < a.endPixel && SamePixel(input.At(0, i + run), p)) ++run;
        dither.Skip(scale * i, (scale * run + 1) / 2, kPairedBit);
        out.Repeat(flat.written(), scale * run);
        attributes.Repeat(scale * i, scale * run, p.attribute);
        i += run - 1;
        continue;
      }
    }
    for (int64_t k = 0; k < scale; k += 2) {
      const int64_t x = scale * i + k;
      const uint32_t base = dither.Base(x, kPairedBit);
      auto node = look.Blend(p, base, dither.state());
      smoother.Apply(node, p, dither.SmoothAddend());
      if constexpr (FlatRun<Look, Step>::kApplies) {
        const auto recorded = node;
        step.Blended(node, p, p);
        flat.Record(p, recorded, node);
      } else {
        step.Blended(node, p, p);
      }
      out.PutTwice(node);
      attributes.Put(x, p.attribute);
      attributes.Put(x + 1, p.attribute);
      dither.Advance();
    }
  }
  out.Flush();
}

// A look-up of a few pointers is copied where a loop stores through the output: the copy's
// fields, which no store can reach, then stay in registers.
template <class Look>
inline constexpr bool kCopiedLook = std::is_trivially_copyable_v<Look> && sizeof(Look) <= 64;

// How BlendPlainBlocks writes a block: its node once, into the top line's chunk, for a whole batch
// that EmitPairsWith then writes on both lines; or as a pair on each line, among blocks written
// the usual way.
enum class PlainOutput { Nodes, Pairs };

// Blocks [first, end) of a batch, all uniform and none solid: each looked up at its means,
// smoothed, stepped and written as the Block walk does such a block one by one. A function of its
// own, so that the look-up is taken in line here as well as in the walk; the smoothing run (and a
// small look-up) is worked on in a copy, which the output's words cannot alias.
template <PlainOutput Output, class Look, class Step, class Batch>
ZAV_ONE_WALK_BODY void BlendPlainBlocks(const Look& look, Step& step, const Batch& batch, int first,
                                        int end, const uint32_t (&base)[kMaxDrawn],
                                        const uint32_t (&state)[kMaxDrawn],
                                        Smoother<Look>& smoothing, PlaneOutput<Look::kWords>& out0,
                                        PlaneOutput<Look::kWords>& out1) {
  Smoother<Look> smoother = smoothing;
  const auto blendAll = [&](const Look& lookUp) __attribute__((always_inline)) {
    const auto blend = [&](int j) __attribute__((always_inline)) {
      const Pixel<Look::kChannels> means = batch.Means(j);
      auto node = lookUp.Blend(means, base[j], state[j]);
      smoother.Apply(node, batch.NearMask(j), Dither::SmoothAddend(state[j]));
      step.Blended(node, means, batch.TopLeft(j));
      if constexpr (Output == PlainOutput::Nodes) {
        out0.SetPixel(j, node);
      } else {
        out0.SetPair(j, node, node);
        out1.SetPair(j, node, node);
      }
    };
    // The first block may open the smoothing run; after it the run is open, and the loop knows
    // so. A whole batch starts at block 0.
    const int from = Output == PlainOutput::Nodes ? 0 : first;
    if (from < end) blend(from);
    for (int j = from + 1; j < end; ++j) blend(j);
  };
  if constexpr (kCopiedLook<Look>) {
    const Look copy = look;
    blendAll(copy);
  } else {
    blendAll(look);
  }
  smoothing = smoother;
}

// Block, and Direct: Block with inks given directly for marked pixels. One walk serves both.
// The blocks of an output chunk are read and classified together (block_batch.h), then looked up
// one by one. Blocks of colours on nodes (paper, solid inks: text) are written before that
// without look-ups, and runs of one such colour in one stretch.
template <class Look, class Step>
ZAV_ONE_WALK_BODY void WalkBlocks(const KernelArgs& a, int planes, bool direct) {
  constexpr int C = Look::kChannels;
  using Batch = BlockBatch<C>;
  if (!CanWalk(a)) return;
  PlaneLineSet& set = *a.lineSet;
  const int64_t scale = a.scaleCode;
  const int64_t xs = scale * a.firstPixel;
  const int64_t xe = scale * a.endPixel;
  StoreWrittenRange(set, {xs, xe});
  if (a.firstPixel < 0 || scale == 0) return;

  PlaneOutput<Look::kWords> out0(set, planes, 0, xs);
  PlaneOutput<Look::kWords> out1(set, planes, 1, xs);
  const AttributeOutput attributes0(set, 0);
  const AttributeOutput attributes1(set, 1);
  const bool hasAttributes = attributes0.Present() || attributes1.Present();
  const Look look(a, planes);
  const BlockCorners<Look> corners(a, direct);
  Step step(a, look, planes);
  const InputPixels<C> input(a, 2);
  Dither dither(a.seed);
  Smoother<Look> smoother;
  FlatRun<Look, Step> flat;
  // An input column serves `scale` output pixels; at scale 1 a block takes two columns.
  const int64_t columnStep = scale == 1 ? 2 : 1;
  int64_t countdown = scale;
  int64_t pixel = a.firstPixel;
  // The input pixel of the block's right column, and the step to the next block's left column.
  const auto rightColumn = [&](int64_t x) {
    return countdown < 2 && x != xe - 1 ? pixel + 1 : pixel;
  };
  const auto nextBlock = [&] {
    countdown -= 2;
    if (countdown <= 0) {
      pixel += columnStep;
      countdown += columnStep * scale;
    }
  };
  Batch batch(input);
  uint32_t base[kMaxDrawn] = {};
  uint32_t state[kMaxDrawn] = {};
  int64_t x = xs;
  while (x < xe) {
    if constexpr (FlatRun<Look, Step>::kApplies) {
      // Steps to output x `to`, a whole number of blocks on: output x lies in input column x /
      // scale (columns counted from xs), with `countdown` outputs of that column from x on.
      const auto moveTo = [&](int64_t to) {
        x = to;
        const int64_t columns = scale == 1 ? x - xs : (x - xs) / scale;
        pixel = a.firstPixel + columns;
        countdown = scale * (columns + 1) - (x - xs);
      };
      // A block whose pixels all lie on nodes, taken as the batch takes it, without a look-up:
      // false, and nothing done, for a block that needs one. A solid block takes its node
      // unsmoothed (smoothing is empty, or the pixel before is not near) and opens a run, which
      // writes it; a block that is not uniform takes each corner's node and ends the runs.
      const auto takeExactBlock = [&](const BlockPixels<C>& q, bool solid) {
        if (direct)
          for (const Pixel<C>& p : q)
            if (p.attribute & kDirectPixel) return false;
        Node<Look::kWords> n[4];
        if (solid) {
          if (flat.Open() && SmoothsWith<Look>(q[0], flat.pixel())) return false;
          if (!look.Exact(q[0], n[0])) return false;
          smoother.Apply(n[0], false, 0);
          const Node<Look::kWords> recorded = n[0];
          step.Blended(n[0], q[0], q[0]);
          flat.RecordExact(q[0], recorded, n[0]);
          return true;
        }
        if (UniformBlock(q)) return false;
        for (int k = 0; k < 4; ++k)
          if (!look.Exact(q[k], n[k])) return false;
        step.Cornered(n, q);
        smoother.End();
        flat.End();
        out0.RepeatPair(n[0], n[1]);
        out1.RepeatPair(n[2], n[3]);
        if (hasAttributes) {
          attributes0.Put(x, q[0].attribute);
          attributes0.Put(x + 1, q[1].attribute);
          attributes1.Put(x, q[2].attribute);
          attributes1.Put(x + 1, q[3].attribute);
        }
        return true;
      };
      // Where the walk knows what smoothing holds (at the start, and in a run of a colour on a
      // node), blocks of colours on nodes are written here without look-ups: a run of the flat
      // colour in one stretch, any other such block on its own. The batch takes the first block
      // that needs a look-up.
      if (x == xs || (flat.Open() && flat.Continues(look, input.At(0, pixel)))) {
        const int64_t from = x;
        // The next look for repeated columns, after one that found none: 16-bit samples, whose
        // low bytes differ, seldom repeat.
        int64_t retry = pixel;
        while (x < xe) {
          const int64_t right = rightColumn(x);
          const BlockPixels<C> q = {input.At(0, pixel), input.At(0, right), input.At(1, pixel),
                                    input.At(1, right)};
          const bool solid = SolidBlock(q);
          // The run of the flat colour goes on from this block, or opens with it.
          if (!solid || !flat.Open() || !SamePixel(q[0], flat.pixel())) {
            if (!takeExactBlock(q, solid)) break;
            if (!solid) {
              moveTo(x + 2);
              continue;
            }
          }
          // The blocks of the run: this one, and those whose right column repeats its left one.
          int64_t run = 1;
          if (pixel >= retry) {
            const int64_t count = input.Repeats(pixel, a.endPixel - pixel);
            const int64_t repeated = scale * (pixel + count) - 1;
            const int64_t end = repeated < xe ? repeated : xe;
            if (end - x > 2) run = (end - x + 1) / 2;
            if (count <= 1) retry = pixel + kVectorBytes;
          }
          out0.Repeat(flat.written(), 2 * run);
          out1.Repeat(flat.written(), 2 * run);
          if (hasAttributes) {
            attributes0.Repeat(x, 2 * run, q[0].attribute);
            attributes1.Repeat(x, 2 * run, q[0].attribute);
          }
          moveTo(x + 2 * run);
        }
        dither.Skip(from, (x - from) / 2, kPairedBit);
        // The batch compares its first block with the last one written here.
        if (flat.Open()) {
          batch.Set(Batch::kTopLeft, 0, flat.pixel());
          batch.Carry(1);
        }
        if (x >= xe) break;
      }
    }

    const int blocks =
        static_cast<int>(xe - x < 2 * Batch::kBlocks ? (xe - x + 1) / 2 : Batch::kBlocks);
    dither.Draw(x, blocks, kPairedBit, base, state);
    // At scales 1 and 2 the blocks take consecutive columns, columnStep a block, and leave the
    // countdown as it was; they are read in vectors where they can be.
    const int loaded = batch.ReadColumns(input, blocks, pixel, scale, a.endPixel);
    pixel += loaded * columnStep;
    for (int j = loaded; j < blocks; ++j) {
      batch.Read(input, j, pixel, rightColumn(x + 2 * j));
      nextBlock();
    }
    batch.Classify(Look::kSmoothLimits, state);

    // Most batches of a photograph: every block uniform and none solid, so that no block needs
    // testing on its own and no run of a flat colour goes on.
    int tested = blocks;  // blocks that the loop below tests one by one
    // True while every block of the batch puts the same pair on both lines; then the bottom
    // line's chunk is not read, and the top line's is written on both.
    bool sameLines = true;
    const bool plain = !direct && batch.Plain(blocks);
    if (plain) {
      flat.End();
      BlendPlainBlocks<PlainOutput::Nodes>(look, step, batch, 0, blocks, base, state, smoother,
                                           out0, out1);
      tested = 0;
    }
    // The other batches of a photograph hold a few blocks across an edge: the runs between them
    // are blended as a plain batch's blocks are, and short runs (before `scanned`) block by block.
    int scanned = 0;
    for (int j = 0; j < tested; ++j) {
      if (!direct && j >= scanned && batch.Uniform(j) && !batch.Solid(j)) {
        int end = j + 1;
        while (end < blocks && batch.Uniform(end) && !batch.Solid(end)) ++end;
        scanned = end;
        if (end - j >= kPlainRun) {
          flat.End();
          BlendPlainBlocks<PlainOutput::Pairs>(look, step, batch, j, end, base, state, smoother,
                                               out0, out1);
          j = end - 1;
          continue;
        }
      }
      // The top-left pixel is read where it is used, so that blocks that do not need it skip it.
      const auto topLeft = [&] { return batch.TopLeft(j); };
      if constexpr (FlatRun<Look, Step>::kApplies) {
        // A block of the flat colour writes what the run wrote.
        if (flat.Open() && batch.Solid(j) && flat.Continues(look, topLeft())) {
          out0.SetPair(j, flat.written(), flat.written());
          out1.SetPair(j, flat.written(), flat.written());
          continue;
        }
      }
      const uint32_t s = state[j];
      Pixel<C> q[4];
      const auto readCorners = [&] {
        for (int k = 0; k < 4; ++k) q[k] = batch.At(k, j);
      };
      if (direct) readCorners();
      if (batch.Uniform(j) && (!direct || corners.AllowUniform(q))) {
        const Pixel<C> means = batch.Means(j);
        auto node = look.Blend(means, base[j], s);
        smoother.Apply(node, batch.NearMask(j), Dither::SmoothAddend(s));
        if constexpr (FlatRun<Look, Step>::kApplies) {
          const auto recorded = node;
          step.Blended(node, means, topLeft());
          if (batch.Solid(j)) {
            flat.Record(topLeft(), recorded, node);
          } else {
            flat.End();
          }
        } else {
          step.Blended(node, means, topLeft());
        }
        out0.SetPair(j, node, node);
        out1.SetPair(j, node, node);
      } else {
        if (!direct) readCorners();
        Node<Look::kWords> n[4];
        for (int k = 0; k < 4; ++k) n[k] = corners.Corner(look, q[k], base[j], s);
        step.Cornered(n, q);
        smoother.End();
        flat.End();
        out0.SetPair(j, n[0], n[1]);
        out1.SetPair(j, n[2], n[3]);
        sameLines = false;
      }
    }
    if (plain) {
      out0.EmitPairsWith(out1, 2 * blocks);
    } else if (sameLines) {
      out0.EmitWith(out1, 2 * blocks);
    } else {
      out0.Emit(2 * blocks);
      out1.Emit(2 * blocks);
    }
    if (hasAttributes) {
      for (int j = 0; j < blocks; ++j) {
        const int64_t at = x + 2 * j;
        attributes0.Put(at, batch.Attribute(Batch::kTopLeft, j));
        attributes0.Put(at + 1, batch.Attribute(Batch::kTopRight, j));
        attributes1.Put(at, batch.Attribute(Batch::kBottomLeft, j));
        attributes1.Put(at + 1, batch.Attribute(Batch::kBottomRight, j));
      }
    }
    batch.Carry(blocks);
    x += 2 * blocks;
  }
  out0.Flush();
  out1.Flush();
}

// The Halve merge of the two pixels of one output line: their mean, or with mergeThroughCurves
// their mean in the gain domain, each through the curve of its own table set and back through the
// left pixel's inverse curve.
template <class Look>
Node<Look::kWords> MergePair(const Look& look, bool throughCurves, int planes,
                             const Node<Look::kWords>& left, const Node<Look::kWords>& right,
                             uint32_t leftType, uint32_t rightType) {
  if (!throughCurves) return MeanOfTwo(left, right, 0);
  const SeparationTableSet& leftSet = look.Set(leftType);
  const uint32_t* const curves[2] = {leftSet.gain, look.Set(rightType).gain};
  Node<Look::kWords> merged{};
  for (int p = 0; p < planes; ++p) {
    const uint32_t values[2] = {PlaneOf(left, p), PlaneOf(right, p)};
    SetPlane(merged, p, MergeInkThroughCurve(values, curves, leftSet.inverseGain));
  }
  return merged;
}

template <class Look, class Step>
ZAV_ONE_WALK_BODY void WalkHalve(const KernelArgs& a, int planes) {
  constexpr int C = Look::kChannels;
  if (!CanWalk(a)) return;
  PlaneLineSet& set = *a.lineSet;
  const int64_t numerator = a.scaleCode & 0xFFFF;
  const int64_t divisor = a.scaleCode >> 16;
  if (divisor == 0) return;
  const int64_t start = a.firstPixel * numerator / divisor;
  const int64_t end = a.endPixel * numerator / divisor;
  StoreWrittenRange(set, {start, end});
  if (a.firstPixel < 0) return;

  PlaneOutput<Look::kWords> out0(set, planes, 0, start);
  PlaneOutput<Look::kWords> out1(set, planes, 1, start);
  const AttributeOutput attributes0(set, 0);
  const AttributeOutput attributes1(set, 1);
  const Look look(a, planes);
  Step step(a, look, planes);
  const InputPixels<C> input(a, 2);
  Dither dither(a.seed);
  const bool throughCurves = set.mergeThroughCurves != 0;
  const bool hasAttributes = attributes0.Present() || attributes1.Present();
  using Batch = BlockBatch<C>;
  Batch batch(input);
  uint32_t base[kMaxDrawn] = {};
  uint32_t state[kMaxDrawn] = {};
  for (int64_t x0 = start; x0 < end; x0 += Batch::kBlocks) {
    const int blocks = static_cast<int>(end - x0 < Batch::kBlocks ? end - x0 : Batch::kBlocks);
    dither.Draw(x0, blocks, kHalvePairedBit, base, state);
    // Block j takes columns left + 2j and left + 2j + 1, as a block of scale 1 does.
    const int loaded =
        batch.ReadColumns(input, blocks, a.firstPixel + 2 * (x0 - start), 1, a.endPixel);
    for (int j = loaded; j < blocks; ++j) {
      const int64_t pixel = a.firstPixel + 2 * (x0 + j - start);
      batch.Read(input, j, pixel, pixel + 1);
    }
    batch.Classify(Look::kSmoothLimits, state);
    bool sameLines = true;  // every block so far put the same pixel on both lines
    for (int j = 0; j < blocks; ++j) {
      if (batch.Uniform(j)) {
        const Pixel<C> means = batch.Means(j);
        auto node = look.Blend(means, base[j], state[j]);
        step.Blended(node, means, batch.At(Batch::kTopLeft, j));
        out0.SetPixel(j, node);
        out1.SetPixel(j, node);
      } else {
        Pixel<C> q[4];
        for (int k = 0; k < 4; ++k) q[k] = batch.At(k, j);
        Node<Look::kWords> n[4];
        for (int k = 0; k < 4; ++k) n[k] = look.Corner(q[k], base[j], state[j]);
        step.Cornered(n, q);
        out0.SetPixel(j, MergePair(look, throughCurves, planes, n[0], n[1], q[0].type, q[1].type));
        out1.SetPixel(j, MergePair(look, throughCurves, planes, n[2], n[3], q[2].type, q[3].type));
        sameLines = false;
      }
    }
    if (sameLines) {
      out0.EmitWith(out1, blocks);
    } else {
      out0.Emit(blocks);
      out1.Emit(blocks);
    }
    if (hasAttributes) {
      for (int j = 0; j < blocks; ++j) {
        attributes0.Put(x0 + j, batch.Attribute(Batch::kTopLeft, j));
        attributes1.Put(x0 + j, batch.Attribute(Batch::kBottomLeft, j));
      }
    }
  }
  out0.Flush();
  out1.Flush();
}

template <class Look, class Step>
void WalkBlock(const KernelArgs& a, int planes) {
  WalkBlocks<Look, Step>(a, planes, false);
}

template <class Look, class Step>
void WalkDirect(const KernelArgs& a, int planes) {
  WalkBlocks<Look, Step>(a, planes, true);
}

// A kernel member: the SeparateLineFn that hands its plane count to a shared walk.
template <void (*Walk)(const KernelArgs&, int), int Planes>
void Member(const SeparationTableSet* const tableSets[2], const void* aux, PlaneLineSet* lineSet,
            uint32_t seed, uint32_t pixelStride, uint32_t bytesPerSample, uint32_t scaleCode,
            const uint8_t* const* inputFrame, const uint8_t* const* attributeFrame,
            uint32_t attributeStride, int32_t firstPixel, int32_t endPixel) {
  Walk({tableSets, aux, lineSet, seed, pixelStride, bytesPerSample, scaleCode, inputFrame,
        attributeFrame, attributeStride, firstPixel, endPixel},
       Planes);
}

}  // namespace zav

// The four walks that every separation kernel shares: Row (one input line, output pairs), Block
// (2 x 2 output blocks), Halve (one output pixel per 2 x 2 input pixels) and Direct (Block with
// inks given directly for marked pixels). A kernel member is one walk, a look-up and a step:
//
//   template <int Planes>
//   using Four = FourChannels<NodeWords(Planes)>;
//   template <int Planes>
//   constexpr SeparateLineFn SeparateFourRow =
//       Member<WalkRow<Four<Planes>, NoStep<Four<Planes>>>, Planes>;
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
//   static bool FilterOff(const KernelArgs&);  using Unfiltered = ...;   (optional)
//       true when the look-up's node filter would pass every node on in this call: the walk then
//       takes the look-up Unfiltered for the whole call.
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
//
// The rule for one block is BlendBlock (a uniform block) or CornerBlock (any other), which
// TakeBlock applies; a Row pair is the same rule on one pixel. Every faster road either calls
// them or is held to them by a test (tests/separation/):
//   plain batches and plain runs (BlendPlainBlocks)  call BlendBlock; and
//                              PlainBatches.*GivesTheBytesOfDirectWithoutDirectPixels
//   blocks and runs of colours on nodes, Block and Direct (TakeExactBlocks), a block of the flat
//   colour in a batch, and runs of one colour in Row (FlatRun)
//                              Text.WritesWhatEveryUnitLookedUpWrites
//   the fill step in those runs                FillStep.RunsOfAColourOnANodeTakeTheFilledNode
//   the plain look-up for a fill call without fill flags (FilterOff)
//                              FillKernels.WriteThePlanesOfTheFillMode
//   blocks read thirty-two columns to a load (BlockBatch::ReadColumns)
//                              ColumnReads.*BlocksEqualTheBlocksReadOneByOne,
//                              ColumnReads.*KernelsGiveTheBytesOfSixteenBitInput
//   the batch tests across blocks (BlockBatch::Classify)
//                              BlockBatch.*MatchTheSingleBlockTests
//   the generator drawn a batch at a time and skipped over runs (Dither::Draw, Dither::Skip)
//                              Dither.DrawingABatchEqualsSteppingItsUnits,
//                              Dither.SkippingUnitsEqualsSteppingThem
//   one chunk written on both lines (EmitWith, EmitPairsWith)
//                              BlockOutput.*AreEachLineWrittenOnItsOwn
#pragma once

#include <stdint.h>

#include <concepts>
#include <type_traits>

#include "separation/block_batch.h"
#include "separation/dither.h"
#include "separation/flat_run.h"
#include "separation/input.h"
#include "separation/kernel.h"
#include "separation/node.h"
#include "separation/output.h"
#include "separation/smoother.h"
#include "tables/direct_ink_table.h"
#include "tables/gain_curve.h"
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

// The fewest blocks, uniform and none solid, that a batch blends in one run.
inline constexpr int kPlainRun = 8;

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

  bool AllowUniform(const Pixel<C> (&pixels)[4]) const {
    if (!direct_) return true;
    for (const Pixel<C>& p : pixels)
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

// The four pixels of a block, TL, TR, BL, BR.
template <int C>
using BlockPixels = Pixel<C>[4];

// True when the four pixels are one, attribute bytes and all.
template <int C>
[[gnu::always_inline]] inline bool SolidBlock(const BlockPixels<C>& pixels) {
  uint32_t differ = 0;
  for (int k = 1; k < 4; ++k) {
    differ |= pixels[k].attribute ^ pixels[0].attribute;
    for (int c = 0; c < C; ++c) differ |= pixels[k].c[c] ^ pixels[0].c[c];
  }
  return differ == 0;
}

// The uniform test of one block, as the batch makes it: one pixel type, and channels near along
// TL-BR, TR-TL and TR-BL.
template <int C>
bool UniformBlock(const BlockPixels<C>& pixels) {
  bool uniform = pixels[0].type == pixels[1].type && pixels[0].type == pixels[2].type &&
                 pixels[0].type == pixels[3].type;
  for (int c = 0; c < C; ++c)
    uniform &= Within(pixels[0].c[c], pixels[3].c[c], kUniformLimit) &&
               Within(pixels[1].c[c], pixels[0].c[c], kUniformLimit) &&
               Within(pixels[1].c[c], pixels[2].c[c], kUniformLimit);
  return uniform;
}

// A look-up whose node filter may be off for a whole call (the fill look-up without fill flags)
// names the look-up that then stands for it; a walk takes that one for the call.
template <class Look>
concept SwitchesFilter = requires(const KernelArgs& args) {
  typename Look::Unfiltered;
  { Look::FilterOff(args) } -> std::same_as<bool>;
};

// The table sets, plane line set and frames a walk needs; false when any is missing, and then the
// kernel writes nothing.
inline bool CanWalk(const KernelArgs& args) {
  return args.lineSet && args.tableSets && args.tableSets[0] && args.tableSets[1] &&
         args.tableSets[0]->grid && args.tableSets[1]->grid && args.inputFrame &&
         args.attributeFrame;
}

template <class Look, class Step>
ZAV_ONE_WALK_BODY void WalkRow(const KernelArgs& args, int planes) {
  constexpr int C = Look::kChannels;
  if constexpr (SwitchesFilter<Look>) {
    if (Look::FilterOff(args)) return WalkRow<typename Look::Unfiltered, Step>(args, planes);
  }
  if (!CanWalk(args)) return;
  PlaneLineSet& set = *args.lineSet;
  const int64_t scale = args.scaleCode;
  const int64_t xs = scale * args.firstPixel;
  StoreWrittenRange(set, {xs, scale * args.endPixel});
  if (args.firstPixel < 0) return;

  PlaneOutput<Look::kWords> out(set, planes, 0, xs);
  const AttributeOutput attributes(set, 0);
  const Look look(args, planes);
  Step step(args, look, planes);
  const InputPixels<C> input(args, 1);
  Dither dither(args.seed);
  Smoother<Look> smoother;
  FlatRun<Look, Step> flat;
  for (int64_t i = args.firstPixel; i < args.endPixel; ++i) {
    const Pixel<C> p = input.At(0, i);
    if constexpr (FlatRun<Look, Step>::kApplies) {
      if (flat.Continues(look, p)) {
        // Pixels whose bytes repeat p's are p; the rest of the run is compared pixel by pixel.
        int64_t run = input.Repeats(i, args.endPixel - i);
        if (run < 1) run = 1;
        while (i + run < args.endPixel && SamePixel(input.At(0, i + run), p)) ++run;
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

// Which of the two roles a block walk plays.
enum class BlockRole {
  Block,
  Direct,  // pixels marked direct take their inks from the direct ink table
};

// The rule for a uniform block j of a batch: looked up at its channel means, smoothed against the
// block before, then stepped. The node before the step, which smoothing keeps, is `recorded`.
template <class Look, class Step, class Batch>
[[gnu::always_inline]] inline Node<Look::kWords> BlendBlock(const Look& look, Step& step,
                                                            Smoother<Look>& smoother,
                                                            const Batch& batch, int j,
                                                            uint32_t base, uint32_t state,
                                                            Node<Look::kWords>& recorded) {
  const Pixel<Look::kChannels> means = batch.Means(j);
  Node<Look::kWords> node = look.Blend(means, base, state);
  smoother.Apply(node, batch.NearMask(j), Dither::SmoothAddend(state));
  recorded = node;
  step.Blended(node, means, batch.TopLeft(j));
  return node;
}

// The rule for a block that is not uniform: each corner looked up on its own, the four stepped
// together, and the smoothing run ended.
template <class Look, class Step>
[[gnu::always_inline]] inline void CornerBlock(const Look& look, const BlockCorners<Look>& corners,
                                               Step& step, Smoother<Look>& smoother,
                                               const BlockPixels<Look::kChannels>& pixels,
                                               uint32_t base, uint32_t state,
                                               Node<Look::kWords> (&nodes)[4]) {
  for (int k = 0; k < 4; ++k) nodes[k] = corners.Corner(look, pixels[k], base, state);
  step.Cornered(nodes, pixels);
  smoother.End();
}

// How BlendPlainBlocks writes a block: its node once, into the top line's chunk, for a whole batch
// that EmitPairsWith then writes on both lines; or as a pair on each line, among blocks written
// the usual way.
enum class PlainOutput { Nodes, Pairs };

// Blocks [first, end) of a batch, all uniform and none solid, each taken by BlendBlock. A function
// of its own, so that the look-up is taken in line here as well as in the walk; the smoothing run
// (and a small look-up) is worked on in a copy, which the output's words cannot alias.
template <PlainOutput Output, class Look, class Step, class Batch>
ZAV_ONE_WALK_BODY void BlendPlainBlocks(const Look& look, Step& step, const Batch& batch, int first,
                                        int end, const uint32_t (&base)[kMaxDrawn],
                                        const uint32_t (&state)[kMaxDrawn],
                                        Smoother<Look>& smoothing, PlaneOutput<Look::kWords>& out0,
                                        PlaneOutput<Look::kWords>& out1) {
  Smoother<Look> smoother = smoothing;
  const auto blendAll = [&](const Look& lookUp) __attribute__((always_inline)) {
    const auto blend = [&](int j) __attribute__((always_inline)) {
      Node<Look::kWords> recorded;
      const Node<Look::kWords> node =
          BlendBlock(lookUp, step, smoother, batch, j, base[j], state[j], recorded);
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

// Where a block walk stands: output x, the input column of the next block's left pixels, and the
// outputs of that column left from x on. An input column serves `scale` output pixels; at scale 1
// a block takes two columns.
struct BlockColumns {
  explicit BlockColumns(const KernelArgs& args)
      : firstPixel(args.firstPixel),
        endPixel(args.endPixel),
        scale(args.scaleCode),
        xs(scale * firstPixel),
        xe(scale * endPixel),
        columnStep(scale == 1 ? 2 : 1),
        lastX(xe - 1),
        x(xs),
        pixel(firstPixel),
        countdown(scale) {}

  // The input column of the right pixels of the block at output x, whose left column is `pixel`.
  int64_t RightColumn(int64_t at) const { return countdown < 2 && at != lastX ? pixel + 1 : pixel; }
  // Steps `pixel` and `countdown` to the next block's left column.
  void NextBlock() {
    countdown -= 2;
    if (countdown <= 0) {
      pixel += columnStep;
      countdown += columnStep * scale;
    }
  }
  // Steps to output x `to`, a whole number of blocks on: output x lies in input column x / scale
  // (columns counted from xs), with `countdown` outputs of that column from x on.
  void MoveTo(int64_t to) {
    x = to;
    const int64_t columns = scale == 1 ? x - xs : (x - xs) / scale;
    pixel = firstPixel + columns;
    countdown = scale * (columns + 1) - (x - xs);
  }

  const int64_t firstPixel, endPixel, scale, xs, xe, columnStep;
  const int64_t lastX;  // the last output x, whose block has no right column of its own
  int64_t x, pixel, countdown;
};

// The parts of one Block or Direct walk that its pieces below share, all owned by WalkBlocks. Kept
// small enough for the compiler to take it apart, so that what the parts hold stays in registers.
template <class Look, class Step>
struct BlockWalk {
  static constexpr int C = Look::kChannels;
  using Batch = BlockBatch<C>;

  bool direct;
  bool hasAttributes;
  const Look& look;
  const BlockCorners<Look>& corners;
  Step& step;
  const InputPixels<C>& input;
  Dither& dither;
  Smoother<Look>& smoother;
  FlatRun<Look, Step>& flat;
  Batch& batch;
  PlaneOutput<Look::kWords>& out0;
  PlaneOutput<Look::kWords>& out1;
  const AttributeOutput& attributes0;
  const AttributeOutput& attributes1;
  uint32_t (&base)[kMaxDrawn];
  uint32_t (&state)[kMaxDrawn];
};

// A block whose pixels all lie on nodes, taken by the rule of its kind without a look-up: false,
// and nothing done, for a block that needs one. A solid block takes its node unsmoothed (smoothing
// is empty, or the pixel before is not near) and opens a run, which writes it; a block that is not
// uniform takes each corner's node and ends the runs.
template <class Look, class Step>
[[gnu::always_inline]] inline bool TakeExactBlock(const BlockWalk<Look, Step>& walk, int64_t x,
                                                  const BlockPixels<Look::kChannels>& pixels,
                                                  bool solid) {
  if (walk.direct)
    for (const Pixel<Look::kChannels>& p : pixels)
      if (p.attribute & kDirectPixel) return false;
  Node<Look::kWords> nodes[4];
  if (solid) {
    if (walk.flat.Open() && SmoothsWith<Look>(pixels[0], walk.flat.pixel())) return false;
    if (!walk.look.Exact(pixels[0], nodes[0])) return false;
    walk.smoother.Apply(nodes[0], uint64_t{0}, 0);
    const Node<Look::kWords> recorded = nodes[0];
    walk.step.Blended(nodes[0], pixels[0], pixels[0]);
    walk.flat.RecordExact(pixels[0], recorded, nodes[0]);
    return true;
  }
  if (UniformBlock(pixels)) return false;
  for (int k = 0; k < 4; ++k)
    if (!walk.look.Exact(pixels[k], nodes[k])) return false;
  walk.step.Cornered(nodes, pixels);
  walk.smoother.End();
  walk.flat.End();
  walk.out0.RepeatPair(nodes[0], nodes[1]);
  walk.out1.RepeatPair(nodes[2], nodes[3]);
  if (walk.hasAttributes) {
    walk.attributes0.Put(x, pixels[0].attribute);
    walk.attributes0.Put(x + 1, pixels[1].attribute);
    walk.attributes1.Put(x, pixels[2].attribute);
    walk.attributes1.Put(x + 1, pixels[3].attribute);
  }
  return true;
}

// Where the walk knows what smoothing holds: at the start, and in a run of a colour on a node.
template <class Look, class Step>
[[gnu::always_inline]] inline bool KnowsSmoothing(const BlockWalk<Look, Step>& walk,
                                                  const BlockColumns& at) {
  return at.x == at.xs ||
         (walk.flat.Open() && walk.flat.Continues(walk.look, walk.input.At(0, at.pixel)));
}

// Where KnowsSmoothing holds, blocks of colours on nodes are written without look-ups: a run of
// the flat colour in one stretch, any other such block on its own. Ends before the first block
// that needs a look-up, which the batch then takes.
template <class Look, class Step>
[[gnu::always_inline]] inline void TakeExactBlocks(const BlockWalk<Look, Step>& walk,
                                                   BlockColumns& at) {
  using Batch = typename BlockWalk<Look, Step>::Batch;
  const InputPixels<Look::kChannels>& input = walk.input;
  FlatRun<Look, Step>& flat = walk.flat;
  const int64_t from = at.x;
  // The next look for repeated columns, after one that found none: 16-bit samples, whose low
  // bytes differ, seldom repeat.
  int64_t retry = at.pixel;
  while (at.x < at.xe) {
    const int64_t x = at.x;
    const int64_t right = at.RightColumn(x);
    const BlockPixels<Look::kChannels> pixels = {input.At(0, at.pixel), input.At(0, right),
                                                 input.At(1, at.pixel), input.At(1, right)};
    const bool solid = SolidBlock(pixels);
    // The run of the flat colour goes on from this block, or opens with it.
    if (!solid || !flat.Open() || !SamePixel(pixels[0], flat.pixel())) {
      if (!TakeExactBlock(walk, x, pixels, solid)) break;
      if (!solid) {
        at.MoveTo(x + 2);
        continue;
      }
    }
    // The blocks of the run: this one, and those whose right column repeats its left one.
    int64_t run = 1;
    if (at.pixel >= retry) {
      const int64_t count = input.Repeats(at.pixel, at.endPixel - at.pixel);
      const int64_t repeated = at.scale * (at.pixel + count) - 1;
      const int64_t end = repeated < at.xe ? repeated : at.xe;
      if (end - x > 2) run = (end - x + 1) / 2;
      if (count <= 1) retry = at.pixel + kVectorBytes;
    }
    walk.out0.Repeat(flat.written(), 2 * run);
    walk.out1.Repeat(flat.written(), 2 * run);
    if (walk.hasAttributes) {
      walk.attributes0.Repeat(x, 2 * run, pixels[0].attribute);
      walk.attributes1.Repeat(x, 2 * run, pixels[0].attribute);
    }
    at.MoveTo(x + 2 * run);
  }
  walk.dither.Skip(from, (at.x - from) / 2, kPairedBit);
  // The batch compares its first block with the last one written here.
  if (flat.Open()) {
    walk.batch.Set(Batch::kTopLeft, 0, flat.pixel());
    walk.batch.Carry(1);
  }
}

// Block j of a batch by the rule of its kind: a uniform block (in the Direct role, one with no
// pixel marked direct) by BlendBlock, its node on all four pixels; any other by CornerBlock. True
// when it put one pair on both lines.
template <class Look, class Step>
[[gnu::always_inline]] inline bool TakeBlock(const BlockWalk<Look, Step>& walk, int j) {
  using Batch = typename BlockWalk<Look, Step>::Batch;
  const Batch& batch = walk.batch;
  const uint32_t state = walk.state[j];
  Pixel<Look::kChannels> pixels[4];
  const auto readCorners = [&] {
    for (int k = 0; k < 4; ++k) pixels[k] = batch.At(k, j);
  };
  if (walk.direct) readCorners();
  if (batch.Uniform(j) && (!walk.direct || walk.corners.AllowUniform(pixels))) {
    Node<Look::kWords> recorded;
    const Node<Look::kWords> node =
        BlendBlock(walk.look, walk.step, walk.smoother, batch, j, walk.base[j], state, recorded);
    if constexpr (FlatRun<Look, Step>::kApplies) {
      if (batch.Solid(j)) {
        walk.flat.Record(batch.TopLeft(j), recorded, node);
      } else {
        walk.flat.End();
      }
    }
    walk.out0.SetPair(j, node, node);
    walk.out1.SetPair(j, node, node);
    return true;
  }
  if (!walk.direct) readCorners();
  Node<Look::kWords> nodes[4];
  CornerBlock(walk.look, walk.corners, walk.step, walk.smoother, pixels, walk.base[j], state,
              nodes);
  walk.flat.End();
  walk.out0.SetPair(j, nodes[0], nodes[1]);
  walk.out1.SetPair(j, nodes[2], nodes[3]);
  return false;
}

// One batch of blocks from output x on: read and classified together (block_batch.h), then taken
// block by block, or a plain batch or run of blocks at once, and written.
template <class Look, class Step>
[[gnu::always_inline]] inline void TakeBatch(const BlockWalk<Look, Step>& walk, BlockColumns& at) {
  using Batch = typename BlockWalk<Look, Step>::Batch;
  Batch& batch = walk.batch;
  const int64_t x = at.x;
  const int blocks =
      static_cast<int>(at.xe - x < 2 * Batch::kBlocks ? (at.xe - x + 1) / 2 : Batch::kBlocks);
  walk.dither.Draw(x, blocks, kPairedBit, walk.base, walk.state);
  // At scales 1 and 2 the blocks take consecutive columns, columnStep a block, and leave the
  // countdown as it was; they are read in vectors where they can be.
  const int loaded = batch.ReadColumns(walk.input, blocks, at.pixel, at.scale, at.endPixel);
  at.pixel += loaded * at.columnStep;
  for (int j = loaded; j < blocks; ++j) {
    batch.Read(walk.input, j, at.pixel, at.RightColumn(x + 2 * j));
    at.NextBlock();
  }
  batch.Classify(Look::kSmoothLimits, walk.state);

  // Most batches of a photograph: every block uniform and none solid, so that no block needs
  // testing on its own and no run of a flat colour goes on.
  int tested = blocks;  // blocks that the loop below tests one by one
  // True while every block of the batch puts the same pair on both lines; then the bottom
  // line's chunk is not read, and the top line's is written on both.
  bool sameLines = true;
  const bool plain = !walk.direct && batch.Plain(blocks);
  if (plain) {
    walk.flat.End();
    BlendPlainBlocks<PlainOutput::Nodes>(walk.look, walk.step, batch, 0, blocks, walk.base,
                                         walk.state, walk.smoother, walk.out0, walk.out1);
    tested = 0;
  }
  // The other batches of a photograph hold a few blocks across an edge: the runs between them
  // are blended as a plain batch's blocks are, and short runs (before `scanned`) block by block.
  int scanned = 0;
  for (int j = 0; j < tested; ++j) {
    if (!walk.direct && j >= scanned && batch.Uniform(j) && !batch.Solid(j)) {
      int end = j + 1;
      while (end < blocks && batch.Uniform(end) && !batch.Solid(end)) ++end;
      scanned = end;
      if (end - j >= kPlainRun) {
        walk.flat.End();
        BlendPlainBlocks<PlainOutput::Pairs>(walk.look, walk.step, batch, j, end, walk.base,
                                             walk.state, walk.smoother, walk.out0, walk.out1);
        j = end - 1;
        continue;
      }
    }
    if constexpr (FlatRun<Look, Step>::kApplies) {
      // A block of the flat colour writes what the run wrote.
      if (walk.flat.Open() && batch.Solid(j) && walk.flat.Continues(walk.look, batch.TopLeft(j))) {
        walk.out0.SetPair(j, walk.flat.written(), walk.flat.written());
        walk.out1.SetPair(j, walk.flat.written(), walk.flat.written());
        continue;
      }
    }
    if (!TakeBlock(walk, j)) sameLines = false;
  }
  if (plain) {
    walk.out0.EmitPairsWith(walk.out1, 2 * blocks);
  } else if (sameLines) {
    walk.out0.EmitWith(walk.out1, 2 * blocks);
  } else {
    walk.out0.Emit(2 * blocks);
    walk.out1.Emit(2 * blocks);
  }
  if (walk.hasAttributes) {
    for (int j = 0; j < blocks; ++j) {
      const int64_t to = x + 2 * j;
      walk.attributes0.Put(to, batch.Attribute(Batch::kTopLeft, j));
      walk.attributes0.Put(to + 1, batch.Attribute(Batch::kTopRight, j));
      walk.attributes1.Put(to, batch.Attribute(Batch::kBottomLeft, j));
      walk.attributes1.Put(to + 1, batch.Attribute(Batch::kBottomRight, j));
    }
  }
  batch.Carry(blocks);
  at.x = x + 2 * blocks;
}

// Block, and Direct: Block with inks given directly for marked pixels. One walk serves both.
// Blocks of colours on nodes (paper, solid inks: text) are taken first without look-ups, and runs
// of one such colour in one stretch; the rest a batch at a time.
template <class Look, class Step>
ZAV_ONE_WALK_BODY void WalkBlocks(const KernelArgs& args, int planes, BlockRole role) {
  constexpr int C = Look::kChannels;
  using Batch = BlockBatch<C>;
  if constexpr (SwitchesFilter<Look>) {
    if (Look::FilterOff(args))
      return WalkBlocks<typename Look::Unfiltered, Step>(args, planes, role);
  }
  if (!CanWalk(args)) return;
  PlaneLineSet& set = *args.lineSet;
  const int64_t scale = args.scaleCode;
  const int64_t xs = scale * args.firstPixel;
  const int64_t xe = scale * args.endPixel;
  StoreWrittenRange(set, {xs, xe});
  if (args.firstPixel < 0 || scale == 0) return;

  const bool direct = role == BlockRole::Direct;
  PlaneOutput<Look::kWords> out0(set, planes, 0, xs);
  PlaneOutput<Look::kWords> out1(set, planes, 1, xs);
  const AttributeOutput attributes0(set, 0);
  const AttributeOutput attributes1(set, 1);
  const Look look(args, planes);
  const BlockCorners<Look> corners(args, direct);
  Step step(args, look, planes);
  const InputPixels<C> input(args, 2);
  Dither dither(args.seed);
  Smoother<Look> smoother;
  FlatRun<Look, Step> flat;
  BlockColumns at(args);
  Batch batch(input);
  uint32_t base[kMaxDrawn] = {};
  uint32_t state[kMaxDrawn] = {};
  const BlockWalk<Look, Step> walk{direct,      attributes0.Present() || attributes1.Present(),
                                   look,        corners,
                                   step,        input,
                                   dither,      smoother,
                                   flat,        batch,
                                   out0,        out1,
                                   attributes0, attributes1,
                                   base,        state};
  while (at.x < xe) {
    if constexpr (FlatRun<Look, Step>::kApplies) {
      if (KnowsSmoothing(walk, at)) {
        TakeExactBlocks(walk, at);
        if (at.x >= xe) break;
      }
    }
    TakeBatch(walk, at);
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
ZAV_ONE_WALK_BODY void WalkHalve(const KernelArgs& args, int planes) {
  constexpr int C = Look::kChannels;
  if constexpr (SwitchesFilter<Look>) {
    if (Look::FilterOff(args)) return WalkHalve<typename Look::Unfiltered, Step>(args, planes);
  }
  if (!CanWalk(args)) return;
  PlaneLineSet& set = *args.lineSet;
  const int64_t numerator = ScaleNumerator(args.scaleCode);
  const int64_t divisor = ScaleDivisor(args.scaleCode);
  if (divisor == 0) return;
  const int64_t start = args.firstPixel * numerator / divisor;
  const int64_t end = args.endPixel * numerator / divisor;
  StoreWrittenRange(set, {start, end});
  if (args.firstPixel < 0) return;

  PlaneOutput<Look::kWords> out0(set, planes, 0, start);
  PlaneOutput<Look::kWords> out1(set, planes, 1, start);
  const AttributeOutput attributes0(set, 0);
  const AttributeOutput attributes1(set, 1);
  const Look look(args, planes);
  Step step(args, look, planes);
  const InputPixels<C> input(args, 2);
  Dither dither(args.seed);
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
        batch.ReadColumns(input, blocks, args.firstPixel + 2 * (x0 - start), 1, args.endPixel);
    for (int j = loaded; j < blocks; ++j) {
      const int64_t pixel = args.firstPixel + 2 * (x0 + j - start);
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
        Pixel<C> pixels[4];
        for (int k = 0; k < 4; ++k) pixels[k] = batch.At(k, j);
        Node<Look::kWords> nodes[4];
        for (int k = 0; k < 4; ++k) nodes[k] = look.Corner(pixels[k], base[j], state[j]);
        step.Cornered(nodes, pixels);
        out0.SetPixel(j, MergePair(look, throughCurves, planes, nodes[0], nodes[1], pixels[0].type,
                                   pixels[1].type));
        out1.SetPixel(j, MergePair(look, throughCurves, planes, nodes[2], nodes[3], pixels[2].type,
                                   pixels[3].type));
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
void WalkBlock(const KernelArgs& args, int planes) {
  WalkBlocks<Look, Step>(args, planes, BlockRole::Block);
}

template <class Look, class Step>
void WalkDirect(const KernelArgs& args, int planes) {
  WalkBlocks<Look, Step>(args, planes, BlockRole::Direct);
}

// A kernel member: the SeparateLineFn that hands its plane count to a shared walk.
template <void (*PlaneWalk)(const KernelArgs&, int), int Planes>
void Member(const SeparationTableSet* const tableSets[2], const void* aux, PlaneLineSet* lineSet,
            uint32_t seed, uint32_t pixelStride, uint32_t bytesPerSample, uint32_t scaleCode,
            const uint8_t* const* inputFrame, const uint8_t* const* attributeFrame,
            uint32_t attributeStride, int32_t firstPixel, int32_t endPixel) {
  PlaneWalk({tableSets, aux, lineSet, seed, pixelStride, bytesPerSample, scaleCode, inputFrame,
             attributeFrame, attributeStride, firstPixel, endPixel},
            Planes);
}

}  // namespace zav

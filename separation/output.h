// What the walks write: packed nodes gathered a chunk at a time, then spread over the plane lines
// by one function, and attribute bytes.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/vector.h"
#include "separation/node.h"
#include "tables/plane_line_set.h"

namespace zav {

inline constexpr int kChunkPixels = 128;
// Runs of one node up to this many pixels are filled in vector stores, longer ones by memset.
inline constexpr uint64_t kShortFill = 64;

// A chunk of nodes kept in pieces of two words, so that a node of two words is one store: piece k
// holds words 2k and 2k + 1 of every node, side by side, node after node. When W is odd the nodes'
// last words make a piece of their own, one word a node.
template <int W>
struct NodeChunk {
  static constexpr int kPairs = W / 2;
  static constexpr bool kSingle = W % 2 != 0;

  // The words of piece k, 2 x kChunkPixels of them (the single piece: kChunkPixels).
  uint32_t* Pair(int k) { return words + 2 * kChunkPixels * k; }
  const uint32_t* Pair(int k) const { return words + 2 * kChunkPixels * k; }
  uint32_t* Single() { return words + 2 * kChunkPixels * kPairs; }
  const uint32_t* Single() const { return words + 2 * kChunkPixels * kPairs; }

  [[gnu::always_inline]] void Set(int i, const Node<W>& node) {
    for (int k = 0; k < kPairs; ++k) memcpy(Pair(k) + 2 * i, &node.w[2 * k], 2 * sizeof(uint32_t));
    if constexpr (kSingle) Single()[i] = node.w[W - 1];
  }
  Node<W> At(int i) const {
    Node<W> node;
    for (int k = 0; k < kPairs; ++k) memcpy(&node.w[2 * k], Pair(k) + 2 * i, 2 * sizeof(uint32_t));
    if constexpr (kSingle) node.w[W - 1] = Single()[i];
    return node;
  }

  uint32_t words[W * kChunkPixels];
};

// The plane lines of a node width by word and byte: at[k][b] takes byte b (bits 8b to 8b + 7) of
// word k, plane 4k + 0, 2, 1 or 3 (node_layout.h); null for a plane without a line or beyond the
// plane count. Worked out once for an output, not for every chunk.
template <int W>
struct ByteLines {
  uint8_t* at[W][4];
};
template <int W>
ByteLines<W> ByteLinesOf(uint8_t* const* lines, int planes) {
  ByteLines<W> out{};
  for (int p = 0; p < planes && p < 4 * W; ++p)
    out.at[p / 4][PlaneShift(static_cast<uint32_t>(p)) / 8] = lines[p];
  return out;
}

// Plane p of node i goes to plane p's line at x0 + i, for every plane with a line (ByteLinesOf).
// Positions outside [0, limit) are not written.
template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lines, int64_t x0,
                 int64_t limit);
// The same on two sets of lines at once: the chunk is transposed once and stored on both.
template <int W>
void SpreadNodesTwice(const NodeChunk<W>& chunk, int count, const ByteLines<W>& first,
                      const ByteLines<W>& second, int64_t x0, int64_t limit);
// SpreadNodesTwice where pixel i takes node i / 2: count pixels from the first (count + 1) / 2
// nodes, each written twice.
template <int W>
void SpreadDoubledNodesTwice(const NodeChunk<W>& chunk, int count, const ByteLines<W>& first,
                             const ByteLines<W>& second, int64_t x0, int64_t limit);

// One output line of every plane, written left to right from x0.
template <int W>
class PlaneOutput {
 public:
  PlaneOutput(PlaneLineSet& set, int planes, uint32_t line, int64_t x0)
      : planes_(planes), next_(x0), limit_(set.lineLength) {
    for (int p = 0; p < planes; ++p) lines_[p] = GetPlaneLine8(&set, p, line);
    byteLines_ = ByteLinesOf<W>(lines_, planes);
  }

  // Two pixels at an even count, so that the chunk never overflows between them.
  [[gnu::always_inline]] void PutPair(const Node<W>& left, const Node<W>& right) {
    chunk_.Set(count_, left);
    chunk_.Set(count_ + 1, right);
    count_ += 2;
    if (count_ == kChunkPixels) Flush();
  }
  [[gnu::always_inline]] void PutTwice(const Node<W>& node) { PutPair(node, node); }
  // Pair j (pixels 2j and 2j + 1) of a chunk filled by position, which Emit then writes.
  [[gnu::always_inline]] void SetPair(int pair, const Node<W>& left, const Node<W>& right) {
    chunk_.Set(2 * pair, left);
    chunk_.Set(2 * pair + 1, right);
  }
  // Pixel i of a chunk filled by position.
  [[gnu::always_inline]] void SetPixel(int i, const Node<W>& node) { chunk_.Set(i, node); }
  // Writes the first count pixels of a chunk filled by SetPair or SetPixel.
  void Emit(int count) {
    count_ = count;
    Flush();
  }
  // Emit, where the other output (the other line of the same set, at the same x, with nothing
  // gathered) takes the same pixels: they are written on both lines from this chunk alone.
  void EmitWith(PlaneOutput& other, int count) {
    SpreadNodesTwice<W>(chunk_, count, byteLines_, other.byteLines_, next_, limit_);
    next_ += count;
    other.next_ += count;
  }
  // EmitWith for a chunk filled by SetPixel with the left pixel of each pair alone: count pixels
  // from the first count / 2, each written twice.
  void EmitPairsWith(PlaneOutput& other, int count) {
    SpreadDoubledNodesTwice<W>(chunk_, count, byteLines_, other.byteLines_, next_, limit_);
    next_ += count;
    other.next_ += count;
  }
  [[gnu::always_inline]] void Put(const Node<W>& node) {
    chunk_.Set(count_, node);
    if (++count_ == kChunkPixels) Flush();
  }
  void Flush() {
    SpreadNodes<W>(chunk_, count_, byteLines_, next_, limit_);
    next_ += count_;
    count_ = 0;
  }
  // count pixels of one node, written plane by plane. Out of line: the walks call it once a run.
  [[gnu::noinline]] void Repeat(const Node<W>& node, int64_t count) {
    if (count_ > 0) Flush();
    const int64_t from = next_ < 0 ? 0 : next_;
    const int64_t to = next_ + count > limit_ ? limit_ : next_ + count;
    next_ += count;
    if (from >= to) return;
    // The length decides how a plane is filled; it is chosen once for every plane.
    const uint64_t n = static_cast<uint64_t>(to - from);
    const auto each = [&](auto fill) {
      for (int p = 0; p < planes_; ++p)
        if (lines_[p]) fill(lines_[p] + from, static_cast<uint8_t>(PlaneOf(node, p)));
    };
    if (n < 2) {
      each([n](uint8_t* at, uint8_t value) { FillTwice<uint8_t>(at, value, n); });
    } else if (n < 4) {
      each([n](uint8_t* at, uint8_t value) { FillTwice<uint16_t>(at, value, n); });
    } else if (n < 8) {
      each([n](uint8_t* at, uint8_t value) { FillTwice<uint32_t>(at, value, n); });
    } else if (n <= kVectorBytes) {
      each([n](uint8_t* at, uint8_t value) { FillTwice<uint64_t>(at, value, n); });
    } else if (n <= kShortFill) {
      each([n](uint8_t* at, uint8_t value) { FillBytesInVectors(at, value, n); });
    } else {
      each([n](uint8_t* at, uint8_t value) { memset(at, value, n); });
    }
  }
  // Two pixels, written plane by plane.
  void RepeatPair(const Node<W>& left, const Node<W>& right) {
    if (next_ < 0 || next_ + 2 > limit_) {
      Repeat(left, 1);
      Repeat(right, 1);
      return;
    }
    if (count_ > 0) Flush();
    for (int p = 0; p < planes_; ++p) {
      if (!lines_[p]) continue;
      lines_[p][next_] = static_cast<uint8_t>(PlaneOf(left, p));
      lines_[p][next_ + 1] = static_cast<uint8_t>(PlaneOf(right, p));
    }
    next_ += 2;
  }

 private:
  uint8_t* lines_[kMaxPlanes] = {};
  ByteLines<W> byteLines_;
  int planes_;
  int count_ = 0;
  int64_t next_;
  int64_t limit_;
  NodeChunk<W> chunk_;
};

// One attribute output line; absent when the set has no attribute lines.
class AttributeOutput {
 public:
  AttributeOutput(PlaneLineSet& set, uint32_t line)
      : line_(GetAttributeLine(&set, line)), limit_(set.lineLength) {}

  bool Present() const { return line_ != nullptr; }
  void Put(int64_t x, uint32_t attribute) const {
    if (line_ && x >= 0 && x < limit_) line_[x] = static_cast<uint8_t>(attribute);
  }
  void Repeat(int64_t x, int64_t count, uint32_t attribute) const {
    const int64_t from = x < 0 ? 0 : x;
    const int64_t to = x + count > limit_ ? limit_ : x + count;
    if (line_ && from < to)
      memset(line_ + from, static_cast<int>(attribute & 0xFF), static_cast<size_t>(to - from));
  }

 private:
  uint8_t* line_;
  int64_t limit_;
};

}  // namespace zav

#include "separation/output.h"

#include "core/vector.h"

namespace zav {
namespace {

// How the pixels of a spread take the chunk's nodes: pixel i node i, or node i / 2 (Doubled).
enum class Take { Each, Doubled };

// The bytes of one plane for the pixels of a group, on each set's line from j on: in node order,
// or each byte twice.
template <Take Nodes, int Copies>
[[gnu::always_inline]] inline void StoreBytes(uint8_t* const (&lines)[Copies], int64_t j,
                                              U8x16 bytes) {
  if constexpr (Nodes == Take::Doubled) {
    const U8x16 low = InterleaveLow(bytes, bytes), high = InterleaveHigh(bytes, bytes);
    for (uint8_t* line : lines) StoreU8x16(line + j, low);
    for (uint8_t* line : lines) StoreU8x16(line + j + kVectorBytes, high);
  } else {
    for (uint8_t* line : lines) StoreU8x16(line + j, bytes);
  }
}

// The body of the spreads for one or two sets of lines: each group of nodes is transposed once
// and stored on every set.
template <int W, int Copies, Take Nodes>
void Spread(const NodeChunk<W>& chunk, int count, const ByteLines<W>* const (&lines)[Copies],
            int64_t x0, int64_t limit) {
  using Chunk = NodeChunk<W>;
  constexpr bool kDoubled = Nodes == Take::Doubled;
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  if (from >= to) return;
  // Where byte b of word k of pixel from + j goes on set s: at[s][k][b] + j. A plane without a
  // line writes to scratch, which holds a whole chunk, so that no store waits on a test. The
  // pointers are a copy the stores cannot alias, so they stay in registers.
  uint8_t scratch[kChunkPixels];
  uint8_t* at[Copies][W][4];
  for (int s = 0; s < Copies; ++s)
    for (int k = 0; k < W; ++k)
      for (int b = 0; b < 4; ++b)
        at[s][k][b] = lines[s]->at[k][b] ? lines[s]->at[k][b] + (x0 + from) : scratch;
  const int64_t n = to - from;
  constexpr int64_t kGroup = kDoubled ? 2 * kVectorPixels : kVectorPixels;  // pixels of a group
  int64_t j = 0;
  // Doubled groups start on even pixels: a chunk cut at its start is spread pixel by pixel.
  if (!kDoubled || from == 0) {
    for (; j + kGroup <= n; j += kGroup) {
      const int64_t first = kDoubled ? j / 2 : from + j;  // the group's first node
      for (int k = 0; k < Chunk::kPairs; ++k) {
        U8x16 bytes[8];
        TransposePairGroup(chunk.Pair(k) + 2 * first, bytes);
        // Byte b of a piece of two words is byte b % 4 of word 2k + b / 4.
        for (int b = 0; b < 8; ++b) {
          uint8_t* line[Copies];
          for (int c = 0; c < Copies; ++c) line[c] = at[c][2 * k + b / 4][b % 4];
          StoreBytes<Nodes>(line, j, bytes[b]);
        }
      }
      if constexpr (Chunk::kSingle) {
        U8x16 bytes[4];
        TransposeGroup(chunk.Single() + first, bytes);
        for (int b = 0; b < 4; ++b) {
          uint8_t* line[Copies];
          for (int c = 0; c < Copies; ++c) line[c] = at[c][W - 1][b];
          StoreBytes<Nodes>(line, j, bytes[b]);
        }
      }
    }
  }
  for (; j < n; ++j) {
    const Node<W> node = chunk.At(static_cast<int>(kDoubled ? (from + j) / 2 : from + j));
    for (int s = 0; s < Copies; ++s)
      for (int k = 0; k < W; ++k)
        for (int b = 0; b < 4; ++b) at[s][k][b][j] = static_cast<uint8_t>(node.w[k] >> (8 * b));
  }
}

}  // namespace

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lines, int64_t x0,
                 int64_t limit) {
  Spread<W, 1, Take::Each>(chunk, count, {&lines}, x0, limit);
}

template <int W>
void SpreadNodesTwice(const NodeChunk<W>& chunk, int count, const ByteLines<W>& first,
                      const ByteLines<W>& second, int64_t x0, int64_t limit) {
  Spread<W, 2, Take::Each>(chunk, count, {&first, &second}, x0, limit);
}

template <int W>
void SpreadDoubledNodesTwice(const NodeChunk<W>& chunk, int count, const ByteLines<W>& first,
                             const ByteLines<W>& second, int64_t x0, int64_t limit) {
  Spread<W, 2, Take::Doubled>(chunk, count, {&first, &second}, x0, limit);
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodesTwice<1>(const NodeChunk<1>&, int, const ByteLines<1>&,
                                  const ByteLines<1>&, int64_t, int64_t);
template void SpreadDoubledNodesTwice<1>(const NodeChunk<1>&, int, const ByteLines<1>&,
                                         const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodesTwice<2>(const NodeChunk<2>&, int, const ByteLines<2>&,
                                  const ByteLines<2>&, int64_t, int64_t);
template void SpreadDoubledNodesTwice<2>(const NodeChunk<2>&, int, const ByteLines<2>&,
                                         const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, const ByteLines<3>&, int64_t, int64_t);
template void SpreadNodesTwice<3>(const NodeChunk<3>&, int, const ByteLines<3>&,
                                  const ByteLines<3>&, int64_t, int64_t);
template void SpreadDoubledNodesTwice<3>(const NodeChunk<3>&, int, const ByteLines<3>&,
                                         const ByteLines<3>&, int64_t, int64_t);

}  // namespace zav

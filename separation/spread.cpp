#include "separation/output.h"

#include "engine/core/vector.h"

namespace zav {
namespace {

// The body of SpreadNodes for one or two sets of lines: each group of pixels is transposed once
// and stored on every set.
template <int W, int Copies>
void Spread(const NodeChunk<W>& chunk, int count, const ByteLines<W>* const (&lines)[Copies],
            int64_t x0, int64_t limit) {
  using Chunk = NodeChunk<W>;
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  if (from >= to) return;
  // Where byte b of word k of node from + j goes on set s: at[s][k][b] + j. A plane without a
  // line writes to scratch, which holds a whole chunk, so that no store waits on a test. The
  // pointers are a copy the stores cannot alias, so they stay in registers.
  uint8_t scratch[kChunkPixels];
  uint8_t* at[Copies][W][4];
  for (int s = 0; s < Copies; ++s)
    for (int k = 0; k < W; ++k)
      for (int b = 0; b < 4; ++b)
        at[s][k][b] = lines[s]->at[k][b] ? lines[s]->at[k][b] + (x0 + from) : scratch;
  // Byte b of a piece of two words is byte b % 4 of word 2k + b / 4.
  const auto pairLine = [&](int s, int k, int b) { return at[s][2 * k + b / 4][b % 4]; };
  const int64_t n = to - from;
  int64_t j = 0;
  for (; j + kVectorPixels <= n; j += kVectorPixels) {
    const int64_t i = from + j;
    for (int k = 0; k < Chunk::kPairs; ++k) {
      U8x16 bytes[8];
      TransposePairGroup(chunk.Pair(k) + 2 * i, bytes);
      for (int s = 0; s < Copies; ++s)
        for (int b = 0; b < 8; ++b) StoreU8x16(pairLine(s, k, b) + j, bytes[b]);
    }
    if constexpr (Chunk::kSingle) {
      U8x16 bytes[4];
      TransposeGroup(chunk.Single() + i, bytes);
      for (int s = 0; s < Copies; ++s)
        for (int b = 0; b < 4; ++b) StoreU8x16(at[s][W - 1][b] + j, bytes[b]);
    }
  }
  for (; j < n; ++j) {
    const Node<W> node = chunk.At(static_cast<int>(from + j));
    for (int s = 0; s < Copies; ++s)
      for (int k = 0; k < W; ++k)
        for (int b = 0; b < 4; ++b) at[s][k][b][j] = static_cast<uint8_t>(node.w[k] >> (8 * b));
  }
}

}  // namespace

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lines, int64_t x0,
                 int64_t limit) {
  Spread<W, 1>(chunk, count, {&lines}, x0, limit);
}

template <int W>
void SpreadNodesTwice(const NodeChunk<W>& chunk, int count, const ByteLines<W>& first,
                      const ByteLines<W>& second, int64_t x0, int64_t limit) {
  Spread<W, 2>(chunk, count, {&first, &second}, x0, limit);
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, const ByteLines<3>&, int64_t, int64_t);
template void SpreadNodesTwice<1>(const NodeChunk<1>&, int, const ByteLines<1>&,
                                  const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodesTwice<2>(const NodeChunk<2>&, int, const ByteLines<2>&,
                                  const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodesTwice<3>(const NodeChunk<3>&, int, const ByteLines<3>&,
                                  const ByteLines<3>&, int64_t, int64_t);

}  // namespace zav

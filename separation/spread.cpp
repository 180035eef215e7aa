#include "separation/output.h"

#include "engine/core/vector.h"

namespace zav {

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lines, int64_t x0,
                 int64_t limit) {
  using Chunk = NodeChunk<W>;
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  if (from >= to) return;
  // Where byte b of word k of node from + j goes: at[k][b] + j. A plane without a line writes to
  // scratch, which holds a whole chunk, so that no store waits on a test. The pointers are a copy
  // the stores cannot alias, so they stay in registers.
  uint8_t scratch[kChunkPixels];
  uint8_t* at[W][4];
  for (int k = 0; k < W; ++k)
    for (int b = 0; b < 4; ++b) at[k][b] = lines.at[k][b] ? lines.at[k][b] + (x0 + from) : scratch;
  // Byte b of a piece of two words is byte b % 4 of word 2k + b / 4.
  const auto pairLine = [&](int k, int b) { return at[2 * k + b / 4][b % 4]; };
  const int64_t n = to - from;
  int64_t j = 0;
  for (; j + kVectorPixels <= n; j += kVectorPixels) {
    const int64_t i = from + j;
    for (int k = 0; k < Chunk::kPairs; ++k) {
      U8x16 bytes[8];
      TransposePairGroup(chunk.Pair(k) + 2 * i, bytes);
      for (int b = 0; b < 8; ++b) StoreU8x16(pairLine(k, b) + j, bytes[b]);
    }
    if constexpr (Chunk::kSingle) {
      U8x16 bytes[4];
      TransposeGroup(chunk.Single() + i, bytes);
      for (int b = 0; b < 4; ++b) StoreU8x16(at[W - 1][b] + j, bytes[b]);
    }
  }
  for (; j < n; ++j) {
    const Node<W> node = chunk.At(static_cast<int>(from + j));
    for (int k = 0; k < W; ++k)
      for (int b = 0; b < 4; ++b) at[k][b][j] = static_cast<uint8_t>(node.w[k] >> (8 * b));
  }
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, const ByteLines<3>&, int64_t, int64_t);

}  // namespace zav

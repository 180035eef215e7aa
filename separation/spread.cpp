#include "separation/output.h"

#include "engine/core/vector.h"

namespace zav {

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lineSet, int64_t x0,
                 int64_t limit) {
  using Chunk = NodeChunk<W>;
  // A copy the stores cannot alias, so that the line addresses stay in registers.
  const ByteLines<W> lines = lineSet;
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  // Byte b of a piece of two words is byte b % 4 of word 2k + b / 4.
  const auto pairLine = [&](int k, int b) { return lines.at[2 * k + b / 4][b % 4]; };
  int64_t i = from;
  for (; i + kVectorPixels <= to; i += kVectorPixels) {
    for (int k = 0; k < Chunk::kPairs; ++k) {
      U8x16 bytes[8];
      TransposePairGroup(chunk.Pair(k) + 2 * i, bytes);
      for (int b = 0; b < 8; ++b)
        if (uint8_t* line = pairLine(k, b)) StoreU8x16(line + (x0 + i), bytes[b]);
    }
    if constexpr (Chunk::kSingle) {
      U8x16 bytes[4];
      TransposeGroup(chunk.Single() + i, bytes);
      for (int b = 0; b < 4; ++b)
        if (uint8_t* line = lines.at[W - 1][b]) StoreU8x16(line + (x0 + i), bytes[b]);
    }
  }
  if (i >= to) return;
  for (int k = 0; k < W; ++k) {
    for (int b = 0; b < 4; ++b) {
      uint8_t* const line = lines.at[k][b];
      if (!line) continue;
      for (int64_t j = i; j < to; ++j)
        line[x0 + j] = static_cast<uint8_t>(chunk.At(static_cast<int>(j)).w[k] >> (8 * b));
    }
  }
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, const ByteLines<3>&, int64_t, int64_t);

}  // namespace zav

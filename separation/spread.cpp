#include "separation/output.h"

#include "engine/core/vector.h"

namespace zav {

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, const ByteLines<W>& lines, int64_t x0,
                 int64_t limit) {
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  int64_t i = from;
  for (; i + kVectorPixels <= to; i += kVectorPixels) {
    for (int k = 0; k < W; ++k) {
      U8x16 bytes[4];
      TransposeGroup(chunk.words[k] + i, bytes);
      for (int b = 0; b < 4; ++b)
        if (lines.at[k][b]) StoreU8x16(lines.at[k][b] + (x0 + i), bytes[b]);
    }
  }
  if (i >= to) return;
  for (int k = 0; k < W; ++k) {
    for (int b = 0; b < 4; ++b) {
      uint8_t* const line = lines.at[k][b];
      if (!line) continue;
      for (int64_t j = i; j < to; ++j)
        line[x0 + j] = static_cast<uint8_t>(chunk.words[k][j] >> (8 * b));
    }
  }
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, const ByteLines<1>&, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, const ByteLines<2>&, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, const ByteLines<3>&, int64_t, int64_t);

}  // namespace zav

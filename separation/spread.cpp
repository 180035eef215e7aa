#include "separation/output.h"

#include "engine/core/vector.h"

namespace zav {

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, uint8_t* const* lines, int planes,
                 int64_t x0, int64_t limit) {
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  // The line of byte b of word k (plane 4k + 0, 2, 1 or 3), or null.
  uint8_t* byteLines[W][4] = {};
  for (int p = 0; p < planes; ++p)
    byteLines[p / 4][PlaneShift(static_cast<uint32_t>(p)) / 8] = lines[p] ? lines[p] + x0 : nullptr;
  int64_t i = from;
  for (; i + kVectorPixels <= to; i += kVectorPixels) {
    for (int k = 0; k < W; ++k) {
      U8x16 bytes[4];
      TransposeGroup(chunk.words[k] + i, bytes);
      for (int b = 0; b < 4; ++b)
        if (byteLines[k][b]) memcpy(byteLines[k][b] + i, &bytes[b], kVectorPixels);
    }
  }
  for (int p = 0; p < planes; ++p) {
    if (!lines[p]) continue;
    const uint32_t* words = chunk.words[p / 4];
    const uint32_t shift = PlaneShift(static_cast<uint32_t>(p));
    for (int64_t j = i; j < to; ++j) lines[p][x0 + j] = static_cast<uint8_t>(words[j] >> shift);
  }
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, uint8_t* const*, int, int64_t, int64_t);

}  // namespace zav

#include "separation/output.h"

#include "separation/vector.h"

namespace zav {

template <int W>
void SpreadNodes(const NodeChunk<W>& chunk, int count, uint8_t* const* lines, int planes,
                 int64_t x0, int64_t limit) {
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  for (int p = 0; p < planes; ++p) {
    uint8_t* line = lines[p];
    if (!line) continue;
    const uint32_t* words = chunk.words[p / 4];
    const uint32_t shift = PlaneShift(static_cast<uint32_t>(p));
    int64_t i = from;
    if (i == 0)
      for (; i + kVectorPixels <= to; i += kVectorPixels)
        StoreGroupBytes(line + x0 + i, words + i, shift);
    for (; i < to; ++i)
      line[x0 + i] = static_cast<uint8_t>(words[GroupSlot(static_cast<int>(i))] >> shift);
  }
}

template void SpreadNodes<1>(const NodeChunk<1>&, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<2>(const NodeChunk<2>&, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<3>(const NodeChunk<3>&, int, uint8_t* const*, int, int64_t, int64_t);

}  // namespace zav

#include "separation/output.h"

namespace zav {

template <int W>
void SpreadNodes(const Node<W>* nodes, int count, uint8_t* const* lines, int planes, int64_t x0,
                 int64_t limit) {
  const int64_t from = x0 < 0 ? -x0 : 0;
  const int64_t to = x0 + count > limit ? limit - x0 : count;
  for (int p = 0; p < planes; ++p) {
    uint8_t* line = lines[p];
    if (!line) continue;
    const int word = p / 4;
    const uint32_t shift = PlaneShift(static_cast<uint32_t>(p));
    for (int64_t i = from; i < to; ++i) line[x0 + i] = static_cast<uint8_t>(nodes[i].w[word] >> shift);
  }
}

template void SpreadNodes<1>(const Node<1>*, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<2>(const Node<2>*, int, uint8_t* const*, int, int64_t, int64_t);
template void SpreadNodes<3>(const Node<3>*, int, uint8_t* const*, int, int64_t, int64_t);

}  // namespace zav

// What the walks write: packed nodes gathered a chunk at a time, then spread over the plane lines
// by one function, and attribute bytes.
#pragma once

#include <stdint.h>

#include "colour/tables/plane_line_set.h"
#include "separation/node.h"

namespace zav {

inline constexpr int kChunkPixels = 64;

// Byte p of nodes[i] goes to lines[p][x0 + i] for every plane p below planes whose line is not
// null. Positions outside [0, limit) are not written.
template <int W>
void SpreadNodes(const Node<W>* nodes, int count, uint8_t* const* lines, int planes, int64_t x0,
                 int64_t limit);

// One output line of every plane, written left to right from x0.
template <int W>
class PlaneOutput {
 public:
  PlaneOutput(PlaneLineSet& set, int planes, uint32_t line, int64_t x0)
      : planes_(planes), next_(x0), limit_(set.lineLength) {
    for (int p = 0; p < planes; ++p) lines_[p] = GetPlaneLine8(&set, p, line);
  }

  void Put(const Node<W>& node) {
    chunk_[count_++] = node;
    if (count_ == kChunkPixels) Flush();
  }
  void Flush() {
    SpreadNodes<W>(chunk_, count_, lines_, planes_, next_, limit_);
    next_ += count_;
    count_ = 0;
  }

 private:
  uint8_t* lines_[kMaxPlanes] = {};
  int planes_;
  int count_ = 0;
  int64_t next_;
  int64_t limit_;
  Node<W> chunk_[kChunkPixels];
};

// One attribute output line; absent when the set has no attribute lines.
class AttributeOutput {
 public:
  AttributeOutput(PlaneLineSet& set, uint32_t line)
      : line_(GetAttributeLine(&set, line)), limit_(set.lineLength) {}

  void Put(int64_t x, uint32_t attribute) const {
    if (line_ && x >= 0 && x < limit_) line_[x] = static_cast<uint8_t>(attribute);
  }

 private:
  uint8_t* line_;
  int64_t limit_;
};

}  // namespace zav

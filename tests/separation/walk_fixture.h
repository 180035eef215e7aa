// Small worlds for separation kernels: table sets over a 64-point grid, a plane line set with
// sentinel bytes, and band input in every layout a host may hand over.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "separation/kernel.h"
#include "tables/direct_ink_table.h"
#include "tables/node_layout.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"

namespace zav::testing {

inline constexpr uint32_t kGridSide = 64;
inline constexpr uint32_t kGridNodes = kGridSide * kGridSide * kGridSide;

// Input values that land exactly on a grid node, and the node they land on.
inline constexpr std::array<uint32_t, 4> kOnNodeValues = {0, 85, 170, 255};
constexpr uint32_t NodeOfValue(uint32_t v) { return v * 63 / 255; }

// Ink byte of plane p at node (g0, g1, g2) of table set s.
using NodeByteFn = std::function<uint32_t(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p)>;

// Two table sets {primary, secondary} over 64-point grids. The axis puts 0, 85, 170 and 255 on
// nodes 0, 21, 42, 63; the gain pair is the identity (256 x i, inverse 32 x n).
struct GridSets {
  GridSets(int planeCount, const NodeByteFn& byte) : planes(planeCount) {
    const uint32_t words = NodeWords(static_cast<uint32_t>(planes));
    for (int s = 0; s < 2; ++s) {
      grids[s].assign(uint64_t{kGridNodes} * words, 0);
      for (uint32_t g0 = 0; g0 < kGridSide; ++g0)
        for (uint32_t g1 = 0; g1 < kGridSide; ++g1)
          for (uint32_t g2 = 0; g2 < kGridSide; ++g2) {
            uint32_t values[kMaxPlanes] = {};
            for (int p = 0; p < planes; ++p) values[p] = byte(s, g0, g1, g2, p) & 0xFF;
            PackGridNodeBytes(&grids[s][(uint64_t{g0} * 4096 + g1 * 64 + g2) * words], values,
                              static_cast<uint32_t>(planes));
          }
      SeparationTableSet& set = sets[s];
      set.grid = grids[s].data();
      for (uint32_t v = 0; v < 256; ++v) set.axis[v] = v * 63 * 256 / 255;
      for (uint32_t v = 0; v < 256; ++v) set.gain[v] = 256 * v;
      for (uint32_t v = 0; v < 257; ++v) set.inverseGain[v] = 32 * (v < 255 ? v : 255);
      pair[s] = &set;
    }
  }
  // Plane p of the node that input values (c0, c1, c2) land on, when all are on nodes.
  uint32_t OnNode(int s, const uint32_t (&c)[3], int p) const {
    const uint64_t index = NodeOfValue(c[0]) * 4096 + NodeOfValue(c[1]) * 64 + NodeOfValue(c[2]);
    return PlaneByte(&grids[s][index * NodeWords(static_cast<uint32_t>(planes))],
                     static_cast<uint32_t>(p));
  }

  int planes;
  std::vector<uint32_t> grids[2];
  SeparationTableSet sets[2] = {};
  const SeparationTableSet* pair[2] = {};
};

inline constexpr uint8_t kSentinel = 0xEE;

// A plane line set for an output width, every byte a sentinel until a kernel writes it.
struct Lines {
  Lines(int planes, int width, bool attributes) {
    set.planeCount = planes;
    set.lineLength = (width + 8) / 8 * 8;
    set.sampleBytes = 1;
    block.assign(uint64_t(2 * planes + (attributes ? 2 : 0)) * uint64_t(set.lineLength), kSentinel);
    set.lines = block.data();
    set.attributeLines = attributes ? block.data() + 2 * planes * set.lineLength : nullptr;
    set.writtenStart = -1;
    set.writtenEnd = -1;
    set.blankPlane = -1;
    for (int p = 0; p < planes; ++p) set.linePresent[p][0] = set.linePresent[p][1] = 1;
  }
  uint8_t At(int plane, int line, int x) const {
    if (set.singleLine) line = 0;
    return block[uint64_t(2 * plane + line) * uint64_t(set.lineLength) + uint64_t(x)];
  }
  uint8_t Attribute(int line, int x) const {
    if (set.singleLine) line = 0;
    return set.attributeLines[line * set.lineLength + x];
  }

  PlaneLineSet set = {};
  std::vector<uint8_t> block;
};

// One input pixel as a host describes it.
struct HostPixel {
  uint32_t c[4];
  uint8_t attribute;
};

enum class Layout { Interleaved8, Interleaved16, Planar8, Planar16 };
inline constexpr std::array<Layout, 4> kLayouts = {Layout::Interleaved8, Layout::Interleaved16,
                                                   Layout::Planar8, Layout::Planar16};

// Band input of one or two lines: interleaved (pixel stride = channels) or one plane per channel,
// 8-bit or 16-bit (high byte the value, the low byte noise that must not matter).
struct Input {
  Input(int channelCount, const std::vector<std::vector<HostPixel>>& rows, Layout layout,
        bool attributes)
      : channels(channelCount) {
    // The frames point into this object, the zero byte included.
    const bool wide = layout == Layout::Interleaved16 || layout == Layout::Planar16;
    const bool planar = layout == Layout::Planar8 || layout == Layout::Planar16;
    bytesPerSample = wide ? 2 : 1;
    pixelStride = planar ? 1 : uint32_t(channels);
    attributeStride = attributes ? 1 : 0;
    for (size_t l = 0; l < rows.size(); ++l) {
      const size_t width = rows[l].size();
      for (int c = 0; c < channels; ++c) {
        std::vector<uint8_t>& buffer = planar || c == 0 ? samples.emplace_back() : samples.back();
        if (planar || c == 0) buffer.assign(width * pixelStride * bytesPerSample + 8, 0);
        for (size_t x = 0; x < width; ++x) {
          const size_t at = (x * pixelStride + (planar ? 0 : size_t(c))) * bytesPerSample;
          if (wide) {
            buffer[at] = uint8_t(0xA5 ^ (x * 7 + size_t(c)));
            buffer[at + 1] = uint8_t(rows[l][x].c[c]);
          } else {
            buffer[at] = uint8_t(rows[l][x].c[c]);
          }
        }
      }
      const size_t first = planar ? samples.size() - size_t(channels) : samples.size() - 1;
      for (int c = 0; c < channels; ++c) {
        const std::vector<uint8_t>& buffer = samples[planar ? first + size_t(c) : first];
        frame[l * size_t(channels) + size_t(c)] =
            buffer.data() + (planar ? 0 : size_t(c) * bytesPerSample);
      }
      std::vector<uint8_t>& marks = attributeBytes.emplace_back(width + 8, 0);
      for (size_t x = 0; x < width; ++x) marks[x] = rows[l][x].attribute;
    }
    if (rows.size() == 1)
      for (int c = 0; c < channels; ++c) frame[size_t(channels) + size_t(c)] = frame[size_t(c)];
    for (size_t l = 0; l < 2; ++l) {
      const size_t from = l < rows.size() ? l : 0;
      attributeFrame[l] = attributes ? attributeBytes[from].data() : &zero;
    }
  }

  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int channels;
  uint32_t bytesPerSample;
  uint32_t pixelStride;
  uint32_t attributeStride;
  std::vector<std::vector<uint8_t>> samples;
  std::vector<std::vector<uint8_t>> attributeBytes;
  const uint8_t* frame[8] = {};
  const uint8_t* attributeFrame[2] = {};
  uint8_t zero = 0;
};

inline void Separate(SeparateLineFn kernel, const GridSets& sets, const void* aux, Lines& lines,
                     const Input& input, uint32_t seed, uint32_t scale, int32_t first,
                     int32_t end) {
  kernel(sets.pair, aux, &lines.set, seed, input.pixelStride, input.bytesPerSample, scale,
         input.frame, input.attributeFrame, input.attributeStride, first, end);
}

// Output width a scale code makes of an input width.
constexpr int OutputWidth(uint32_t scale, int width) {
  return scale >> 16 ? width / 2 : width * int(scale);
}

}  // namespace zav::testing

// Small worlds for the four-channel kernels: table sets over a 32-point grid whose inks are linear
// in the node numbers, a plane line set with sentinel bytes, four-channel band input in every
// layout a host may hand over, and every member of the eight four-channel kernel tables.
#pragma once

#include <stdint.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "separation/kernel.h"
#include "tables/direct_ink_table.h"
#include "tables/node_layout.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"

namespace zav::four_testing {

inline constexpr uint32_t kSide = 32;
inline constexpr uint32_t kNodes = kSide * kSide * kSide * kSide;

// Plane p of node (g0..g3) of table set s: linear in the node numbers, at most 248, so that a
// colour between nodes has a plain interpolated value. The secondary set mirrors the primary.
constexpr uint32_t kWeights[12][4] = {{1, 2, 3, 2}, {2, 1, 1, 4}, {4, 2, 1, 1}, {0, 0, 0, 8},
                                      {3, 3, 1, 1}, {1, 0, 6, 1}, {2, 2, 2, 2}, {8, 0, 0, 0},
                                      {0, 8, 0, 0}, {1, 1, 5, 1}, {5, 1, 1, 1}, {0, 3, 3, 2}};
constexpr uint32_t GridByte(int s, const uint32_t (&g)[4], int p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v += kWeights[p][i] * g[i];
  return s == 0 ? v : 248 - v;
}

// The axis puts input value 8k on node k with fraction 0 (k up to 31, 248 and above on node 31);
// 8k + 2 lies a quarter of the way to node k + 1, 8k + 4 half way.
constexpr uint32_t Axis(uint32_t v) { return (v < 248 ? v : 248) * 32; }
constexpr uint32_t NodeOf(uint32_t v) { return Axis(v) >> 8; }

// The grid of one node width and its two table sets; every plane of the width is filled.
struct Grids {
  explicit Grids(uint32_t nodeWords) : words(nodeWords) {
    const uint32_t planes = 4 * words;
    for (int s = 0; s < 2; ++s) {
      grid[s].assign(uint64_t{kNodes} * words, 0);
      for (uint32_t i = 0; i < kNodes; ++i) {
        const uint32_t g[4] = {i >> 15, (i >> 10) & 31, (i >> 5) & 31, i & 31};
        uint32_t values[kMaxPlanes] = {};
        for (uint32_t p = 0; p < planes; ++p) values[p] = GridByte(s, g, int(p));
        PackGridNodeBytes(&grid[s][uint64_t{i} * words], values, planes);
      }
    }
  }
  uint32_t words;
  std::vector<uint32_t> grid[2];
};

// Built once for each width and shared by every test of the program.
inline const Grids& GridsOf(uint32_t words) {
  static std::unique_ptr<Grids> built[4];
  if (!built[words]) built[words] = std::make_unique<Grids>(words);
  return *built[words];
}

struct Sets {
  explicit Sets(int planeCount) : planes(planeCount) {
    const Grids& grids = GridsOf(NodeWords(uint32_t(planeCount)));
    for (int s = 0; s < 2; ++s) {
      SeparationTableSet& set = sets[s];
      set.grid = const_cast<uint32_t*>(grids.grid[s].data());
      for (uint32_t v = 0; v < 256; ++v) set.axis[v] = Axis(v);
      for (uint32_t v = 0; v < 256; ++v) set.gain[v] = 256 * v;
      for (uint32_t v = 0; v < 257; ++v) set.inverseGain[v] = 32 * (v < 255 ? v : 255);
      pair[s] = &set;
    }
  }
  // Plane p of the node of a colour whose channels all lie on nodes.
  uint32_t OnNode(int s, const uint32_t (&c)[4], int p) const {
    const uint32_t g[4] = {NodeOf(c[0]), NodeOf(c[1]), NodeOf(c[2]), NodeOf(c[3])};
    return GridByte(s, g, p);
  }
  // Makes the mirrored set the primary one: its inks are 248 at node 0, so that a cleared
  // byte of a blank pixel shows.
  void MirrorPrimary() {
    pair[0] = &sets[1];
    pair[1] = &sets[0];
  }
  void SetLowInkThresholds(uint32_t plane0, uint32_t plane2) {
    for (SeparationTableSet& set : sets) {
      set.lowInkThreshold[0] = plane0;
      set.lowInkThreshold[2] = plane2;
    }
  }

  int planes;
  SeparationTableSet sets[2] = {};
  const SeparationTableSet* pair[2] = {};
};

// A direct ink table whose entry e holds DirectByte(e, p) for plane p.
constexpr uint32_t DirectByte(uint32_t entry, int p) {
  return (entry * 5 + uint32_t(p) * 29 + 3) & 0xFF;
}

struct Direct {
  explicit Direct(int planes) {
    const uint32_t words = NodeWords(uint32_t(planes));
    entries.assign(256 * words, 0);
    for (uint32_t e = 0; e < 256; ++e) {
      uint32_t values[kMaxPlanes] = {};
      for (int p = 0; p < planes; ++p) values[p] = DirectByte(e, p);
      PackGridNodeBytes(&entries[e * words], values, uint32_t(planes));
    }
    table = {entries.data(), words};
  }
  std::vector<uint32_t> entries;
  DirectInkTable table{};
};

inline constexpr uint8_t kSentinel = 0xEE;

// A plane line set for an output width, every byte a sentinel until a kernel writes it.
struct Lines {
  Lines(int planes, int width, bool attributes, int blankPlane = -1) {
    set.planeCount = planes;
    set.lineLength = (width + 8) / 8 * 8;
    set.sampleBytes = 1;
    block.assign(uint64_t(2 * planes + 2) * uint64_t(set.lineLength), kSentinel);
    set.lines = block.data();
    set.attributeLines = attributes ? block.data() + 2 * planes * set.lineLength : nullptr;
    set.writtenStart = -1;
    set.writtenEnd = -1;
    set.blankPlane = blankPlane;
    for (int p = 0; p < planes; ++p) set.linePresent[p][0] = set.linePresent[p][1] = 1;
  }
  uint8_t At(int plane, int line, int x) const {
    if (set.singleLine) line = 0;
    return block[uint64_t(2 * plane + line) * uint64_t(set.lineLength) + uint64_t(x)];
  }
  uint8_t Attribute(int line, int x) const {
    if (set.singleLine) line = 0;
    return RawAttribute(line, x);
  }
  // The bytes of line 1 themselves, also under the single-line flag.
  uint8_t Raw(int plane, int line, int x) const {
    return block[uint64_t(2 * plane + line) * uint64_t(set.lineLength) + uint64_t(x)];
  }
  uint8_t RawAttribute(int line, int x) const {
    return block[uint64_t(2 * set.planeCount + line) * uint64_t(set.lineLength) + uint64_t(x)];
  }

  PlaneLineSet set = {};
  std::vector<uint8_t> block;
};

struct HostPixel {
  uint32_t c[4];
  uint8_t attribute;
};
using PixelRow = std::vector<HostPixel>;

enum class Layout { Interleaved8, Interleaved16, Planar8, Planar16 };
inline constexpr std::array<Layout, 4> kLayouts = {Layout::Interleaved8, Layout::Interleaved16,
                                                   Layout::Planar8, Layout::Planar16};

// Band input of one or two lines: interleaved (pixel stride 4, or 5 with a spare sample) or one
// plane per channel, 8-bit or 16-bit (the high byte the value, the low byte noise that must not
// matter). One line is handed over as the same addresses twice, as the runner does.
struct Input {
  Input(const std::vector<PixelRow>& rows, Layout layout, bool attributes) {
    const bool wide = layout == Layout::Interleaved16 || layout == Layout::Planar16;
    const bool planar = layout == Layout::Planar8 || layout == Layout::Planar16;
    bytesPerSample = wide ? 2 : 1;
    pixelStride = planar ? 1 : 5;
    attributeStride = attributes ? 1 : 0;
    for (size_t l = 0; l < rows.size(); ++l) {
      const size_t width = rows[l].size();
      for (int c = 0; c < 4; ++c) {
        if (planar || c == 0) samples.emplace_back(width * pixelStride * bytesPerSample + 8, 0x5A);
        std::vector<uint8_t>& buffer = samples.back();
        for (size_t x = 0; x < width; ++x) {
          const size_t at = (x * pixelStride + (planar ? 0 : size_t(c))) * bytesPerSample;
          if (wide) buffer[at] = uint8_t(0xA5 ^ (x * 7 + size_t(c)));
          buffer[at + (wide ? 1 : 0)] = uint8_t(rows[l][x].c[c]);
        }
        frame[4 * l + size_t(c)] = buffer.data() + (planar ? 0 : size_t(c) * bytesPerSample);
      }
      std::vector<uint8_t>& marks = attributeBytes.emplace_back(width + 8, 0);
      for (size_t x = 0; x < width; ++x) marks[x] = rows[l][x].attribute;
    }
    if (rows.size() == 1)
      for (int c = 0; c < 4; ++c) frame[4 + c] = frame[c];
    for (size_t l = 0; l < 2; ++l)
      attributeFrame[l] = attributes ? attributeBytes[l < rows.size() ? l : 0].data() : &zero;
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  uint32_t bytesPerSample;
  uint32_t pixelStride;
  uint32_t attributeStride;
  std::vector<std::vector<uint8_t>> samples;
  std::vector<std::vector<uint8_t>> attributeBytes;
  const uint8_t* frame[8] = {};
  const uint8_t* attributeFrame[2] = {};
  uint8_t zero = 0;
};

inline void Separate(SeparateLineFn kernel, const Sets& sets, const void* aux, Lines& lines,
                     const Input& input, uint32_t seed, uint32_t scale, int32_t first,
                     int32_t end) {
  lines.set.singleLine = input.frame[0] == input.frame[4] ? 1 : 0;
  kernel(sets.pair, aux, &lines.set, seed, input.pixelStride, input.bytesPerSample, scale,
         input.frame, input.attributeFrame, input.attributeStride, first, end);
}

constexpr int OutputWidth(uint32_t scale, int width) {
  return scale >> 16 ? width / 2 : width * int(scale);
}

// Every member of the four-channel kernel tables.
enum class Role { Row, Block, Halve, Direct };
enum class Family { Plain, LowInk, BlankClear, LowInkBlankClear };

struct Member {
  std::string name;
  SeparateLineFn kernel;
  int planes;
  Role role;
  Family family;
};

struct Table {
  const char* name;
  const SeparationKernelRow* rows;
  Family family;
  bool second;  // Direct, Direct, no-op; else Row, Block, Halve (no-op without a Halve member)
};

inline const Table kTables[] = {
    {"SeparateFour first", kSeparateFourFirst, Family::Plain, false},
    {"SeparateFour second", kSeparateFourSecond, Family::Plain, true},
    {"SeparateFourLowInk first", kSeparateFourLowInkFirst, Family::LowInk, false},
    {"SeparateFourLowInk second", kSeparateFourLowInkSecond, Family::LowInk, true},
    {"SeparateFourBlankClear first", kSeparateFourBlankClearFirst, Family::BlankClear, false},
    {"SeparateFourBlankClear second", kSeparateFourBlankClearSecond, Family::BlankClear, true},
    {"SeparateFourLowInkBlankClear first", kSeparateFourLowInkBlankClearFirst,
     Family::LowInkBlankClear, false},
    {"SeparateFourLowInkBlankClear second", kSeparateFourLowInkBlankClearSecond,
     Family::LowInkBlankClear, true},
};

constexpr bool Halves(Family family) { return family == Family::Plain || family == Family::LowInk; }

// The members of every table, each once (the Direct member stands in two slots).
inline std::vector<Member> AllMembers() {
  std::vector<Member> members;
  for (const Table& table : kTables) {
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row) {
      const std::string name = std::string(table.name) + " P" + std::to_string(row->planeCount);
      if (table.second) {
        members.push_back(
            {name + " Direct", row->slots[0], row->planeCount, Role::Direct, table.family});
        continue;
      }
      members.push_back({name + " Row", row->slots[0], row->planeCount, Role::Row, table.family});
      members.push_back(
          {name + " Block", row->slots[1], row->planeCount, Role::Block, table.family});
      if (Halves(table.family))
        members.push_back(
            {name + " Halve", row->slots[2], row->planeCount, Role::Halve, table.family});
    }
  }
  return members;
}

// The member of a family, role and plane count.
inline SeparateLineFn MemberOf(Family family, Role role, int planes) {
  for (const Table& table : kTables) {
    if (table.family != family || table.second != (role == Role::Direct)) continue;
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row)
      if (row->planeCount == planes)
        return row->slots[role == Role::Row || role == Role::Direct ? 0
                          : role == Role::Block                     ? 1
                                                                    : 2];
  }
  return nullptr;
}

inline std::vector<uint32_t> ScalesOf(Role role) {
  switch (role) {
    case Role::Row:
      return {2, 4, 8};
    case Role::Halve:
      return {0x20001};
    default:
      return {1, 2, 4, 8};
  }
}

}  // namespace zav::four_testing

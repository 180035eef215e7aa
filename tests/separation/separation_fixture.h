// Small worlds for separation kernels, three- and four-channel alike: table sets over a 64-point
// (three channels) or 32-point (four channels) grid, a direct ink table, a plane line set with
// sentinel bytes, band input in every layout a host may hand over, and every member of the
// thirteen kernel tables.
//
// zav::testing holds what both share and the three-channel world; zav::four_testing the
// four-channel world, with the shared names brought in.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "separation/four/members.h"
#include "separation/four_blank/members.h"
#include "separation/kernel.h"
#include "separation/three/members.h"
#include "separation/walk.h"
#include "tables/direct_ink_table.h"
#include "tables/node_layout.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"

namespace zav::testing {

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

// One input pixel as a host describes it.
struct HostPixel {
  uint32_t c[4];
  uint8_t attribute;
};
using PixelRow = std::vector<HostPixel>;

enum class Layout { Interleaved8, Interleaved16, Planar8, Planar16 };
inline constexpr std::array<Layout, 4> kLayouts = {Layout::Interleaved8, Layout::Interleaved16,
                                                   Layout::Planar8, Layout::Planar16};

// Band input of one or two lines: interleaved or one plane per channel, 8-bit or 16-bit (the high
// byte the value, the low byte noise that must not matter). Three channels interleave at a pixel
// stride of 3; four at 5, with a spare sample. One line is handed over as the same addresses twice,
// as the runner does.
struct Input {
  Input(int channelCount, const std::vector<PixelRow>& rows, Layout layout, bool attributes)
      : Input(channelCount, channelCount == 4 ? 5 : channelCount, rows, layout, attributes) {}
  Input(const std::vector<PixelRow>& rows, Layout layout, bool attributes)
      : Input(4, 5, rows, layout, attributes) {}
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

 private:
  // The frames point into this object, the zero byte included.
  Input(int channelCount, uint32_t interleavedStride, const std::vector<PixelRow>& rows,
        Layout layout, bool attributes)
      : channels(channelCount) {
    const bool wide = layout == Layout::Interleaved16 || layout == Layout::Planar16;
    const bool planar = layout == Layout::Planar8 || layout == Layout::Planar16;
    bytesPerSample = wide ? 2 : 1;
    pixelStride = planar ? 1 : interleavedStride;
    attributeStride = attributes ? 1 : 0;
    const size_t c0 = size_t(channels);
    for (size_t l = 0; l < rows.size(); ++l) {
      const size_t width = rows[l].size();
      for (size_t c = 0; c < c0; ++c) {
        if (planar || c == 0) samples.emplace_back(width * pixelStride * bytesPerSample + 8, 0x5A);
        std::vector<uint8_t>& buffer = samples.back();
        for (size_t x = 0; x < width; ++x) {
          const size_t at = (x * pixelStride + (planar ? 0 : c)) * bytesPerSample;
          if (wide) buffer[at] = uint8_t(0xA5 ^ (x * 7 + c));
          buffer[at + (wide ? 1 : 0)] = uint8_t(rows[l][x].c[c]);
        }
        frame[c0 * l + c] = buffer.data() + (planar ? 0 : c * bytesPerSample);
      }
      std::vector<uint8_t>& marks = attributeBytes.emplace_back(width + 8, 0);
      for (size_t x = 0; x < width; ++x) marks[x] = rows[l][x].attribute;
    }
    if (rows.size() == 1)
      for (size_t c = 0; c < c0; ++c) frame[c0 + c] = frame[c];
    for (size_t l = 0; l < 2; ++l)
      attributeFrame[l] = attributes ? attributeBytes[l < rows.size() ? l : 0].data() : &zero;
  }
};

// Output width a scale code makes of an input width.
constexpr int OutputWidth(uint32_t scale, int width) {
  return scale >> 16 ? width / 2 : width * int(scale);
}

// The identity gain pair: gain 256 x v, inverse 32 x n (255 and above at 32 x 255).
inline void SetIdentityGain(SeparationTableSet& set) {
  for (uint32_t v = 0; v < 256; ++v) set.gain[v] = 256 * v;
  for (uint32_t v = 0; v < 257; ++v) set.inverseGain[v] = 32 * (v < 255 ? v : 255);
}

// The low-ink thresholds of planes 0 and 2 in both table sets.
inline void SetLowInkThresholds(SeparationTableSet (&sets)[2], uint32_t plane0, uint32_t plane2) {
  for (SeparationTableSet& set : sets) {
    set.lowInkThreshold[0] = plane0;
    set.lowInkThreshold[2] = plane2;
  }
}

// A factor table's address into the two halves of a fill parameter, low half first.
inline void SetFactorsAddress(uint32_t (&halves)[2], const void* table) {
  const uint64_t value = reinterpret_cast<uintptr_t>(table);
  halves[0] = uint32_t(value);
  halves[1] = uint32_t(value >> 32);
}

// The three-channel world.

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
      SetIdentityGain(set);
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

// Runs a kernel as it is, with the set's single-line flag as the test left it.
inline void Separate(SeparateLineFn kernel, const GridSets& sets, const void* aux, Lines& lines,
                     const Input& input, uint32_t seed, uint32_t scale, int32_t first,
                     int32_t end) {
  kernel(sets.pair, aux, &lines.set, seed, input.pixelStride, input.bytesPerSample, scale,
         input.frame, input.attributeFrame, input.attributeStride, first, end);
}

// The catalogue of members, in a namespace of its own so that a test may name its own roles.
namespace members {

// Every member of the kernel tables: its channels, family (the options it serves), role and plane
// count. The first tables hold Row, Block and Halve (the no-op where the family has no Halve); the
// fill table FillRow and FillBlock, listed as Row and Block; the second tables Direct.
enum class Role { Row, Block, Halve, Direct };
enum class Family { Plain, LowInk, BlankClear, LowInkBlankClear, Fill };

struct Member {
  std::string name;
  SeparateLineFn kernel;
  int planes;
  Role role;
  Family family;
  int channels;
};

struct Table {
  const char* name;
  const SeparationKernelRow* rows;
  Family family;
  bool second;  // Direct, Direct, no-op; else Row, Block, Halve (no-op without a Halve member)
  int channels;
};

inline const Table kKernelTables[] = {
    {"SeparateThree first", kSeparateThreeFirst, Family::Plain, false, 3},
    {"SeparateThree second", kSeparateThreeSecond, Family::Plain, true, 3},
    {"SeparateThree fill", kSeparateThreeFill, Family::Fill, false, 3},
    {"SeparateThreeLowInk first", kSeparateThreeLowInkFirst, Family::LowInk, false, 3},
    {"SeparateThreeLowInk second", kSeparateThreeLowInkSecond, Family::LowInk, true, 3},
    {"SeparateFour first", kSeparateFourFirst, Family::Plain, false, 4},
    {"SeparateFour second", kSeparateFourSecond, Family::Plain, true, 4},
    {"SeparateFourLowInk first", kSeparateFourLowInkFirst, Family::LowInk, false, 4},
    {"SeparateFourLowInk second", kSeparateFourLowInkSecond, Family::LowInk, true, 4},
    {"SeparateFourBlankClear first", kSeparateFourBlankClearFirst, Family::BlankClear, false, 4},
    {"SeparateFourBlankClear second", kSeparateFourBlankClearSecond, Family::BlankClear, true, 4},
    {"SeparateFourLowInkBlankClear first", kSeparateFourLowInkBlankClearFirst,
     Family::LowInkBlankClear, false, 4},
    {"SeparateFourLowInkBlankClear second", kSeparateFourLowInkBlankClearSecond,
     Family::LowInkBlankClear, true, 4},
};

// Families with a Halve member; the others hold the no-op in slot 3.
constexpr bool Halves(Family family) { return family == Family::Plain || family == Family::LowInk; }

// The plane counts a table has rows for.
inline std::vector<int> PlaneCountsOf(int channels) {
  if (channels == 3) return {1, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return {4, 5, 6, 7, 8, 9, 10, 11, 12};
}

// The members of every table of the given channels (0: all), each once: the Direct member stands
// in two slots, and a row without kernels (the low-ink tables at one plane) holds none.
inline std::vector<Member> MembersOf(int channels = 0) {
  std::vector<Member> members;
  for (const Table& table : kKernelTables) {
    if (channels != 0 && table.channels != channels) continue;
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row) {
      if (!row->slots[0]) continue;
      const std::string name = std::string(table.name) + " P" + std::to_string(row->planeCount);
      const auto add = [&](const char* role, int slot, Role r) {
        members.push_back({name + " " + role, row->slots[slot], row->planeCount, r, table.family,
                           table.channels});
      };
      if (table.second) {
        add("Direct", kDirectSlot, Role::Direct);
        continue;
      }
      add("Row", kRowSlot, Role::Row);
      add("Block", kBlockSlot, Role::Block);
      if (Halves(table.family)) add("Halve", kHalveSlot, Role::Halve);
    }
  }
  return members;
}

// The member of a channel count, family, role and plane count, or null.
inline SeparateLineFn MemberOf(int channels, Family family, Role role, int planes) {
  for (const Table& table : kKernelTables) {
    if (table.channels != channels || table.family != family ||
        table.second != (role == Role::Direct))
      continue;
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row)
      if (row->planeCount == planes)
        return row->slots[role == Role::Row || role == Role::Direct ? kRowSlot
                          : role == Role::Block                     ? kBlockSlot
                                                                    : kHalveSlot];
  }
  return nullptr;
}

// The scale codes a role serves: Row only for one line at an even scale, Halve only for 0x20001.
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

}  // namespace members

// Exactly sized input and random tables, for the column reads and the batch paths.

// How the host lays out its samples: pixels `stride` samples apart with channel c at sample c,
// or (stride 1) each channel a line of its own.
struct SampleLayout {
  const char* name;
  uint32_t stride;
  uint32_t bytesPerSample;
};
inline constexpr SampleLayout kPlanar{"planar bytes", 1, 1};
inline constexpr SampleLayout kPacked3{"3-byte pixels", 3, 1};
inline constexpr SampleLayout kPacked4{"4-byte pixels", 4, 1};
inline constexpr SampleLayout kPacked5{"5-byte pixels", 5, 1};
inline constexpr SampleLayout kWide{"16-bit samples", 0, 2};  // stride = channels

// Two input lines of C channels in a layout, with or without an attribute byte a pixel, each
// buffer exactly as long as its samples, so that a read past them shows under the sanitizer.
template <int C>
struct ExactBand {
  ExactBand(const std::vector<Pixel<C>> (&pixels)[2], const SampleLayout& layout, bool attributes) {
    const uint64_t width = pixels[0].size();
    const uint32_t stride = layout.stride == 0 ? C : layout.stride;
    const bool planar = stride == 1;
    const uint32_t bytes = layout.bytesPerSample;
    for (int l = 0; l < 2; ++l) {
      // Up to the last sample of the last pixel, and no further.
      const uint64_t size = planar ? width * bytes : ((width - 1) * stride + C) * bytes;
      for (int c = 0; c < C; ++c) {
        if (planar || c == 0) samples.emplace_back(size, 0x5A);
        std::vector<uint8_t>& line = samples.back();
        for (uint64_t x = 0; x < width; ++x) {
          const uint64_t at = (planar ? x : x * stride + uint64_t(c)) * bytes;
          if (bytes == 2) line[at] = uint8_t(0xA5 ^ (x * 7 + uint64_t(c)));  // never read
          line[at + bytes - 1] = uint8_t(pixels[l][x].c[c]);
        }
        frame[l * C + c] = line.data() + (planar ? 0 : uint64_t(c) * bytes);
      }
      std::vector<uint8_t>& marks = marksOf[l];
      marks.resize(width);
      for (uint64_t x = 0; x < width; ++x) marks[x] = uint8_t(pixels[l][x].attribute);
      attributeFrame[l] = attributes ? marks.data() : &fixedMark;
    }
    args.pixelStride = stride;
    args.bytesPerSample = bytes;
    args.inputFrame = frame;
    args.attributeFrame = attributeFrame;
    args.attributeStride = attributes ? 1 : 0;
  }
  ExactBand(const ExactBand&) = delete;
  ExactBand& operator=(const ExactBand&) = delete;

  std::vector<std::vector<uint8_t>> samples;
  std::vector<uint8_t> marksOf[2];
  uint8_t fixedMark = 1;
  const uint8_t* frame[2 * C] = {};
  const uint8_t* attributeFrame[2] = {};
  KernelArgs args{};
};

// Table sets over a grid of `side`^C nodes of random inks, with an axis that reaches the last
// node at 255 with fraction 0, and a direct ink table of random entries.
struct RandomTables {
  RandomTables(int channels, int planes) {
    const uint32_t side = channels == 3 ? 64 : 32;
    uint64_t nodes = 1;
    for (int c = 0; c < channels; ++c) nodes *= side;
    const uint32_t words = NodeWords(uint32_t(planes));
    std::mt19937 random(uint32_t(channels * 16 + planes));
    for (int s = 0; s < 2; ++s) {
      grid[s].resize(nodes * words);
      for (uint32_t& word : grid[s]) word = uint32_t(random());
      SeparationTableSet& set = sets[s];
      set.grid = grid[s].data();
      for (uint32_t v = 0; v < 256; ++v) set.axis[v] = v * (side - 1) * 256 / 255;
      SetIdentityGain(set);
      pair[s] = &set;
    }
    directWords.resize(256 * words);
    for (uint32_t& word : directWords) word = uint32_t(random());
    direct = {directWords.data(), words};
  }
  std::vector<uint32_t> grid[2];
  SeparationTableSet sets[2] = {};
  const SeparationTableSet* pair[2] = {};
  std::vector<uint32_t> directWords;
  DirectInkTable direct{};
};

// The member in a slot of a table's row for a plane count, or null.
inline SeparateLineFn SlotOf(const SeparationKernelRow* table, int planes, int slot) {
  for (const SeparationKernelRow* row = table; row->planeCount != kEndOfKernelTable; ++row)
    if (row->planeCount == planes) return row->slots[slot];
  return nullptr;
}

}  // namespace zav::testing

namespace zav::four_testing {

using namespace zav::testing;  // NOLINT(google-build-using-namespace)
using members::Family;
using members::Halves;
using members::kKernelTables;
using members::Member;  // not the walk's Member
using members::MembersOf;
using members::PlaneCountsOf;
using members::Role;
using members::ScalesOf;
using members::Table;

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
      SetIdentityGain(set);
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
    testing::SetLowInkThresholds(sets, plane0, plane2);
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

inline void Separate(SeparateLineFn kernel, const Sets& sets, const void* aux, Lines& lines,
                     const Input& input, uint32_t seed, uint32_t scale, int32_t first,
                     int32_t end) {
  lines.set.singleLine = input.frame[0] == input.frame[4] ? 1 : 0;
  kernel(sets.pair, aux, &lines.set, seed, input.pixelStride, input.bytesPerSample, scale,
         input.frame, input.attributeFrame, input.attributeStride, first, end);
}

// The table sets of either channel count, for tests that run the members of both: for three
// channels a grid whose inks by default vary along every channel and plane, other in the
// secondary set; for four the sets above. Run calls the member as the Separate of its world does.
struct EitherSets {
  static uint32_t MixedBytes(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
    return (g0 * 37 + g1 * 11 + g2 * 5 + uint32_t(p) * 23 + uint32_t(s) * 101) & 0xFF;
  }
  // threeBytes: the inks of the three-channel grid.
  EitherSets(int channels, int planes, const NodeByteFn& threeBytes = MixedBytes) {
    if (channels == 3) {
      three = std::make_unique<GridSets>(planes, threeBytes);
    } else {
      four = std::make_unique<Sets>(planes);
    }
  }
  void Run(SeparateLineFn kernel, const void* aux, Lines& out, const Input& input, uint32_t seed,
           uint32_t scale, int32_t first, int32_t end) const {
    if (three) {
      testing::Separate(kernel, *three, aux, out, input, seed, scale, first, end);
    } else {
      Separate(kernel, *four, aux, out, input, seed, scale, first, end);
    }
  }

  std::unique_ptr<GridSets> three;  // one of the two
  std::unique_ptr<Sets> four;
};

// The four-channel tables and members.
inline const std::vector<Table> kTables = [] {
  std::vector<Table> tables;
  for (const Table& table : kKernelTables)
    if (table.channels == 4) tables.push_back(table);
  return tables;
}();
inline std::vector<Member> AllMembers() { return MembersOf(4); }
inline SeparateLineFn MemberOf(Family family, Role role, int planes) {
  return members::MemberOf(4, family, role, planes);
}

}  // namespace zav::four_testing

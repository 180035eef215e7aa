#include "tables/resample.h"

#include <type_traits>
#include <utility>

#include "core/options.h"
#include "tables/duty_factor.h"
#include "tables/node_layout.h"

namespace zav {
namespace {

constexpr uint32_t kAmountCount = kMaxGainAmount + 1;
constexpr uint32_t kTopLevel = 255;

constexpr uint32_t kUnitDuty = kUnitDutyFactor;

// The byte of every amount 0..65535, so that a node's planes cost one look-up each.
struct InverseTable {
  uint8_t bytes[kAmountCount];
};

void TabulateInverse(InverseTable& table, const uint32_t* inverse) {
  for (uint32_t a = 0; a < kAmountCount; ++a) {
    table.bytes[a] = static_cast<uint8_t>(LookUpInverseGain(inverse, a));
  }
}

uint8_t ByteOfAmount(const InverseTable& table, uint64_t amount) {
  return table.bytes[amount > kMaxGainAmount ? kMaxGainAmount : amount];
}

struct Cell {
  uint32_t node;
  uint32_t fraction;
};

// The cell of input level x along an axis of g points. The top node belongs to the cell below it
// with fraction 128, so a cell's far corner always lies on the grid; a grid of one point has the
// single cell of fraction 0.
Cell CellOf(const uint32_t* sourceIndex, uint32_t x, uint32_t g) {
  if (g <= 1) return {0, 0};
  const uint32_t i = sourceIndex[x];
  const uint32_t node = i >> 7;
  if (node >= g - 1) return {g - 2, kFractionOne};
  return {node, i & (kFractionOne - 1)};
}

// One point of a fixed-grid axis: its input level as the interpolation takes it (at most 255) and
// by how much the duty-scaled level passed 255.
struct AxisPoint {
  uint32_t level;
  uint32_t overshoot;
  Cell cell;
};

void BuildAxisPoints(AxisPoint* points, const ResampleInputs& in, uint32_t dutyFactor) {
  const uint32_t g = in.source->gridPoints;
  for (uint32_t i = 0; i < in.points; ++i) {
    uint32_t level = in.levels[i];
    if (dutyFactor != kUnitDuty) level = (level * dutyFactor + 512) >> 10;
    const uint32_t overshoot = level > kTopLevel ? level - kTopLevel : 0;
    if (level > kTopLevel) level = kTopLevel;
    points[i] = {level, overshoot, CellOf(in.sourceIndex, level, g)};
  }
}

// The planes an overshooting node scales up: order indices 0, 2, 4 and 5 (the inks 1, 2, 3 and 0
// of the orders that interleave inks 4 and 5), and every plane of a four-plane table. A table
// takes those below its plane count.
bool BoostsOnOvershoot(uint32_t plane, uint32_t planes) {
  if (planes == 4) return true;
  return plane == 0 || plane == 2 || plane == 4 || plane == 5;
}

// The corner sums of a tetrahedron read the source in the linear space. Where every gain amount
// fits 16 bits the source is carried through the gain curve once, and four weighted corners fit
// 32 bits; a gain pair below 100 % gives larger amounts, which are looked up at every corner and
// summed in 64 bits.
struct NarrowCorners {
  using Sum = uint32_t;
  const uint16_t* amounts;
  Sum operator()(uint64_t origin, const Tetrahedron& t, uint32_t j) const {
    const uint16_t* at = amounts + origin + j;
    return at[0] * t.w[0] + at[t.o[0]] * t.w[1] + at[t.o[1]] * t.w[2] + at[t.o[2]] * t.w[3];
  }
};

struct WideCorners {
  using Sum = uint64_t;
  const uint8_t* entries;
  const uint32_t* gain;
  Sum operator()(uint64_t origin, const Tetrahedron& t, uint32_t j) const {
    const uint8_t* at = entries + origin + j;
    return uint64_t{gain[at[0]]} * t.w[0] + uint64_t{gain[at[t.o[0]]]} * t.w[1] +
           uint64_t{gain[at[t.o[1]]]} * t.w[2] + uint64_t{gain[at[t.o[2]]]} * t.w[3];
  }
};

bool NarrowGain(const uint32_t* gain) {
  for (int i = 0; i < kGainEntries; ++i) {
    if (gain[i] > kMaxGainAmount) return false;
  }
  return true;
}

uint64_t NodeCount(uint32_t points, uint32_t inputs) {
  uint64_t nodes = 1;
  for (uint32_t i = 0; i < inputs; ++i) nodes *= points;
  return nodes;
}

struct Strides {
  uint32_t a, b, c, d;
};

Strides StridesOf(uint32_t planes, uint32_t g, uint32_t inputs) {
  if (g <= 1) return {0, 0, 0, 0};  // a single point has no neighbour to step to
  const uint32_t k = planes;
  return inputs == 3 ? Strides{k * g * g, k * g, k, 0}
                     : Strides{k * g * g * g, k * g * g, k * g, k};
}

// K is the source's plane count: a node's loops then unroll.
template <uint32_t K, class Corners>
void ResampleGrid3(uint32_t* out, const ResampleInputs& in, const InverseTable& inverse,
                   const Corners& corners) {
  const SourceGrid& src = *in.source;
  const uint32_t g = src.gridPoints;
  constexpr uint32_t k = K;
  const uint32_t n = in.points;
  const uint32_t words = NodeWords(in.nodePlanes);
  const Strides s = StridesOf(k, g, 3);
  AxisPoint axis[256];
  BuildAxisPoints(axis, in, kUnitDuty);
  uint32_t values[kMaxPlanes] = {};
  for (uint32_t i0 = 0; i0 < n; ++i0) {
    for (uint32_t i1 = 0; i1 < n; ++i1) {
      for (uint32_t i2 = 0; i2 < n; ++i2) {
        const Cell a = axis[i0].cell, b = axis[i1].cell, c = axis[i2].cell;
        const uint64_t origin = (uint64_t{a.node} * g + b.node) * g * k + uint64_t{c.node} * k;
        const Tetrahedron t = SelectTetrahedron(a.fraction, b.fraction, c.fraction, s.a, s.b, s.c);
        for (uint32_t j = 0; j < k; ++j)
          values[j] = ByteOfAmount(inverse, corners(origin, t, j) >> 7);
        const bool white = i0 == n - 1 && i1 == n - 1 && i2 == n - 1;
        if (white && src.whiteFlag == 1 && src.ink10Index >= 0) values[src.ink10Index] = 0;
        PackGridNodeBytes(out, values, k);
        out += words;
      }
    }
  }
}

template <uint32_t K, class Corners>
void ResampleGrid4(uint32_t* out, const ResampleInputs& in, const InverseTable& inverse,
                   const Corners& corners) {
  const SourceGrid& src = *in.source;
  const uint32_t g = src.gridPoints;
  constexpr uint32_t k = K;
  const uint32_t n = in.points;
  const uint32_t words = NodeWords(in.nodePlanes);
  const Strides s = StridesOf(k, g, 4);
  AxisPoint axis[256];
  BuildAxisPoints(axis, in, src.dutyFactor);
  // The tetrahedron in the first three inputs is the same for every point of the fourth axis:
  // its sums are taken once for every source slice along the fourth input, then blended.
  using Sum = typename Corners::Sum;
  Sum slices[kMaxSourcePoints][kMaxPlanes];
  uint32_t values[kMaxPlanes] = {};
  for (uint32_t i0 = 0; i0 < n; ++i0) {
    for (uint32_t i1 = 0; i1 < n; ++i1) {
      for (uint32_t i2 = 0; i2 < n; ++i2) {
        const Cell a = axis[i0].cell, b = axis[i1].cell, c = axis[i2].cell;
        const uint64_t base = ((uint64_t{a.node} * g + b.node) * g + c.node) * g * k;
        const Tetrahedron t = SelectTetrahedron(a.fraction, b.fraction, c.fraction, s.a, s.b, s.c);
        for (uint32_t d = 0; d < g; ++d) {
          for (uint32_t j = 0; j < k; ++j) slices[d][j] = corners(base + uint64_t{d} * k, t, j);
        }
        const uint32_t o0 = axis[i0].overshoot, o1 = axis[i1].overshoot, o2 = axis[i2].overshoot;
        const uint32_t square3 = o0 * o0 + o1 * o1 + o2 * o2;
        for (uint32_t i3 = 0; i3 < n; ++i3) {
          const Cell d = axis[i3].cell;
          const uint32_t next = d.node + 1 < g ? d.node + 1 : d.node;
          for (uint32_t j = 0; j < k; ++j) {
            const Sum v =
                slices[next][j] * d.fraction + slices[d.node][j] * (kFractionOne - d.fraction);
            values[j] = ByteOfAmount(inverse, v >> 14);
          }
          const uint32_t o3 = axis[i3].overshoot;
          const uint32_t square = square3 + o3 * o3;
          if (square != 0) {
            const uint32_t r = IntegerSquareRoot(square);
            for (uint32_t j = 0; j < k; ++j) {
              if (!BoostsOnOvershoot(j, k)) continue;
              const uint32_t boosted = values[j] * (r + 255) / 255;
              values[j] = boosted > 255 ? 255 : boosted;
            }
          }
          const bool white = i0 == 0 && i1 == 0 && i2 == 0 && i3 == 0;
          if (white && src.whiteFlag == 1 && src.ink10Index >= 0) values[src.ink10Index] = 0;
          PackGridNodeBytes(out, values, k);
          out += words;
        }
      }
    }
  }
}

// Runs run with the plane count 1..12 as a constant.
template <class Run, uint32_t... P>
void ForPlaneCount(uint32_t planes, std::integer_sequence<uint32_t, P...>, Run&& run) {
  ((planes == P + 1 ? run(std::integral_constant<uint32_t, P + 1>{}) : void()), ...);
}

// The grey-axis table's value of plane j at input level t, read between the two rows around it in
// the linear space.
uint32_t GreyValueAt(const GreyAxisTable& grey, const ResampleInputs& in, uint32_t t, uint32_t j) {
  const uint32_t* nodes = grey.nodeLevels;
  uint32_t s = 0;
  while (s + 1 < grey.levelCount && nodes[s] < t) ++s;
  const int32_t* high = grey.rows + uint64_t{s} * grey.planes;
  if (nodes[s] == t || s == 0 || nodes[s] < t) return static_cast<uint32_t>(high[j]);
  const int32_t* low = high - grey.planes;
  const uint64_t dl = t - nodes[s - 1];
  const uint64_t dh = nodes[s] - t;
  const uint64_t sum = uint64_t{in.gain[high[j]]} * dl + uint64_t{in.gain[low[j]]} * dh;
  const uint64_t amount = ((sum << 7) / (dl + dh)) >> 7;
  return LookUpInverseGain(
      in.inverseGain, static_cast<uint32_t>(amount > kMaxGainAmount ? kMaxGainAmount : amount));
}

bool ResampleGreyAxis(uint32_t* grid, uint8_t* greyOut, const ResampleInputs& in) {
  const GreyAxisTable* grey = in.greyAxis;
  if (!grey || !grey->rows || grey->planes < 1 || grey->levelCount < 1) return false;
  const uint32_t k = grey->planes;
  const uint32_t n = in.points;
  const uint32_t rowBytes = NodeBytes(k);
  const uint32_t words = NodeWords(in.nodePlanes);
  uint32_t values[kMaxPlanes] = {};
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < k; ++j) values[j] = GreyValueAt(*grey, in, in.levels[i], j);
    if (i == n - 1 && grey->whiteFlag == 1 && grey->ink10Index >= 0) values[grey->ink10Index] = 0;
    uint8_t* row = greyOut + uint64_t{i} * rowBytes;
    for (uint32_t j = 0; j < k; ++j) row[j] = static_cast<uint8_t>(values[j]);
    const uint64_t node = (uint64_t{i} * n + i) * n + i;
    PackGridNodeBytes(grid + node * words, values, in.nodePlanes);
  }
  return true;
}

}  // namespace

bool BuildGridIndexTable(uint32_t out[kSourceIndexEntries], uint32_t gridPoints,
                         const uint32_t* nodeLevels) {
  if (!nodeLevels) return false;
  if (gridPoints <= 1) {
    out[0] = 0;
    return true;
  }
  uint32_t v = 0;
  for (uint32_t s = 0; s + 1 < gridPoints; ++s) {
    const uint32_t low = nodeLevels[s];
    const uint32_t high = nodeLevels[s + 1];
    if (high <= low) continue;
    const uint32_t d = high - low;
    for (; v < high && v < 256; ++v) {
      out[v] = s * kFractionOne + ((v - low) * kFractionOne + d / 2) / d;
    }
  }
  if (v < kSourceIndexEntries) out[v] = (gridPoints - 1) * kFractionOne;
  return true;
}

void BuildAxisCurve(uint32_t out[256], const uint32_t* nodeLevels) {
  uint32_t m = 0;
  for (uint32_t v = 0; v < 256; ++v) {
    if (v == nodeLevels[m]) {
      out[v] = m * 256;
      ++m;
    } else {
      const int32_t below = static_cast<int32_t>(v) - static_cast<int32_t>(nodeLevels[m]);
      const int32_t span = static_cast<int32_t>(nodeLevels[m] - nodeLevels[m - 1]);
      out[v] = static_cast<uint32_t>(static_cast<int32_t>(m * 256) + below * 256 / span);
    }
  }
}

uint32_t IntegerSquareRoot(uint32_t n) {
  if (n == 0) return 0;
  // In 64 bits: the first step's x + n / x would wrap for n near 2^32.
  uint64_t x = n;
  for (;;) {
    const uint64_t next = (x + n / x) / 2;
    if (next >= x) return static_cast<uint32_t>(x);
    x = next;
  }
}

uint32_t* ResampleColorTable(const ResampleInputs& in, MemoryPool* pool, uint8_t* greyOut) {
  const SourceGrid* src = in.source;
  if (!src || !src->entries || (src->inputs != 3 && src->inputs != 4)) return nullptr;
  if (src->planes > kMaxPlanes || in.nodePlanes > kMaxPlanes || in.points > 256) return nullptr;
  const uint64_t nodes = NodeCount(in.points, src->inputs);
  auto* grid = NewArray<uint32_t>(pool, nodes * NodeWords(in.nodePlanes));
  if (!grid) return nullptr;
  Owned<InverseTable> inverse = NewOwned<InverseTable>(pool);
  if (!inverse) return nullptr;
  TabulateInverse(*inverse, in.inverseGain);
  const auto resample = [&](const auto& corners) {
    ForPlaneCount(src->planes, std::make_integer_sequence<uint32_t, kMaxPlanes>{},
                  [&](auto planes) {
                    if (src->inputs == 3) {
                      ResampleGrid3<planes()>(grid, in, *inverse, corners);
                    } else {
                      ResampleGrid4<planes()>(grid, in, *inverse, corners);
                    }
                  });
  };
  if (NarrowGain(in.gain)) {
    const uint64_t entries = NodeCount(src->gridPoints, src->inputs) * src->planes;
    Owned<uint16_t> amounts = NewOwnedArray<uint16_t>(pool, entries);
    if (!amounts) return nullptr;
    for (uint64_t i = 0; i < entries; ++i)
      amounts.get()[i] = static_cast<uint16_t>(in.gain[src->entries[i]]);
    resample(NarrowCorners{amounts.get()});
  } else {
    resample(WideCorners{src->entries, in.gain});
  }
  if (src->inputs == 3 && in.greyAxis && greyOut && !ResampleGreyAxis(grid, greyOut, in))
    return nullptr;
  return grid;
}

}  // namespace zav

// Curve sections: every halftone plane's dot-size table prepared as cumulative triples (tables
// that come out equal are written once), every ink's 256-entry tone curve, and for the
// error-diffusion modes the class of the smallest dot size each ink prints.
#include "blobs/parameter_blob_sections.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/ink_curves.h"
#include "halftone/setup.h"
#include "tables/level_table.h"

namespace zav {
namespace {

enum class CurveSectionError : uint32_t {
  TooManyTables = 7901,  // more than 8 distinct prepared tables
};

inline constexpr uint32_t kTripleBytes = 6;
inline constexpr uint32_t kCurveLevels = 256;
inline constexpr uint32_t kIdentityStep = 16;  // tone curve entries are levels in sixteenths
inline constexpr uint8_t kNoClass = 255;

// Working copies of the planes' tables; their amounts go back to the pool with the writer.
struct PreparedTables {
  DotSeparationTable table[kModeRows][kMaxPlanes] = {};
  MemoryPool* pool;
  explicit PreparedTables(MemoryPool* owner) : pool(owner) {}
  PreparedTables(const PreparedTables&) = delete;
  PreparedTables& operator=(const PreparedTables&) = delete;
  ~PreparedTables() {
    for (auto& row : table)
      for (DotSeparationTable& t : row) FreeBlock(pool, t.amounts);
  }
};

// Cumulates three- and five-size tables, then keeps three sizes by the plane's variant.
bool ReduceForBlob(DotSeparationTable& table, int32_t variant) {
  if ((table.sizes == 3 || table.sizes == 5) && !AccumulateDotSizes(table)) return false;
  return variant >= 0 && ReduceToThreeSizes(table, static_cast<uint32_t>(variant));
}

struct PlaneInk {
  int32_t id;       // the halftone plane id
  uint8_t ink;      // its ink id
  int32_t plane;    // the ink's index in the ink list
  int32_t variant;  // the plane's dot-size variant flag
};

bool ReadPlaneInk(const InkSetRecord* inks, uint32_t j, PlaneInk& out) {
  if (!inks) return false;
  out.id = inks->halftonePlanes[j];
  out.ink = static_cast<uint8_t>(out.id);
  out.plane = FindPlaneOfInk(inks, out.ink);
  out.variant = GetInkVariantFlag(inks, out.id);
  return out.plane >= 0;
}

bool PrepareReducedPlaneTables(const ParameterBlobContext& c, PreparedTables& prepared) {
  for (uint32_t r = 0; r < c.rows; ++r) {
    const DotSet* set = c.sources.pass0[r];
    for (uint32_t j = 0; j < c.planeCount; ++j) {
      PlaneInk p;
      if (!ReadPlaneInk(c.inks, j, p) || !set || !set->separation) return false;
      DotSeparationTable& table = prepared.table[r][j];
      if (!CopyDotSeparationTable(*set->separation, table, static_cast<uint32_t>(p.plane),
                                  c.pool) ||
          !ReduceForBlob(table, p.variant))
        return false;
    }
  }
  return true;
}

// Document type 7: the ink's own table, re-linearised through its curve and resampled through
// the level table's column of the ink, for mode row 0.
bool PrepareRelinearisedPlaneTables(const ParameterBlobContext& c, PreparedTables& prepared) {
  const DotSet* set = c.sources.pass0[0];
  const ConverterHandle* handle = c.sources.converter[0];
  const LevelTable* levels = handle ? handle->Levels() : nullptr;
  if (!set || !set->separation || !set->curves || !set->expanded || !levels || !levels->entries)
    return false;
  for (uint32_t j = 0; j < c.planeCount; ++j) {
    PlaneInk p;
    if (!ReadPlaneInk(c.inks, j, p)) return false;
    const int32_t order = FindOrderIndexOfInk(c.inks, p.ink);
    if (order < 0 || static_cast<uint32_t>(order) >= levels->inkCount) return false;
    DotSeparationTable& table = prepared.table[0][j];
    const auto plane = static_cast<uint32_t>(p.plane);
    if (!CopyDotSeparationTable(*set->separation, table, plane, c.pool) ||
        !RelineariseForPlane(table.amounts, *set->curves, p.ink))
      return false;
    // The ink's column of the level table, its last row repeated up to the table's levels.
    Owned<uint32_t> column = NewOwnedArray<uint32_t>(c.pool, table.levels);
    if (!column) return false;
    for (uint32_t l = 0; l < table.levels; ++l)
      column.get()[l] = LevelValue(*levels, l, static_cast<uint32_t>(order));
    const LevelMap map{column.get(), table.levels, 0, 1};
    if (!ResampleByLevelMap(table, plane, map, *set->expanded) ||
        !CopySeparationData(set->expanded->tables[plane], table) ||
        !ReduceForBlob(table, p.variant))
      return false;
  }
  return true;
}

bool PlaneTablesEqual(const DotSeparationTable& a, const DotSeparationTable& b) {
  if (!a.amounts || !b.amounts || a.sizes != b.sizes || a.levels != b.levels) return false;
  for (uint32_t k = 0; k < a.sizes && k < kDotSizeColumns; ++k)
    if (a.sizeId[k] != b.sizeId[k]) return false;
  for (uint64_t i = 0; i < a.AmountCount(); ++i)
    if (a.amounts[i] != b.amounts[i]) return false;
  return true;
}

struct DistinctTables {
  const DotSeparationTable* table[kBlobDotTables];
  uint8_t count;
  uint8_t map[kModeRows][kBlobInks];
};

// Across both rows, each prepared table against the distinct ones so far.
bool DeduplicateAcrossRows(const ParameterBlobContext& c, const PreparedTables& prepared,
                           DistinctTables& d) {
  for (uint32_t r = 0; r < c.rows; ++r)
    for (uint32_t j = 0; j < c.planeCount; ++j) {
      const DotSeparationTable& table = prepared.table[r][j];
      uint8_t k = 0;
      while (k < d.count && !PlaneTablesEqual(*d.table[k], table)) ++k;
      if (k == d.count) {
        if (d.count == kBlobDotTables) return Fail(CurveSectionError::TooManyTables), false;
        d.table[d.count++] = &table;
      }
      d.map[r][j] = k;
    }
  if (c.rows == 1)
    for (uint32_t j = 0; j < c.planeCount; ++j) d.map[1][j] = d.map[0][j];
  return true;
}

// Document type 7: the planes of row 0 against each other, so the distinct tables come in the
// order of their first planes; both map rows agree.
bool DeduplicatePlaneTables(const ParameterBlobContext& c, const PreparedTables& prepared,
                            DistinctTables& d) {
  for (uint32_t j = 0; j < c.planeCount; ++j) {
    const uint8_t x = c.planePosition[j];
    uint32_t k = 0;
    while (k < j && !PlaneTablesEqual(prepared.table[0][k], prepared.table[0][j])) ++k;
    if (k < j) {
      d.map[0][x] = d.map[1][x] = d.map[0][c.planePosition[k]];
      continue;
    }
    if (d.count == kBlobDotTables) return Fail(CurveSectionError::TooManyTables), false;
    d.map[0][x] = d.map[1][x] = d.count;
    d.table[d.count++] = &prepared.table[0][j];
  }
  return true;
}

// Levels x {c0, c1, c2}; the class of the smallest kept size that carries dots at any level.
void WriteDotSizeTriples(ByteWriter& out, const DotSeparationTable& table, uint8_t& dotClass) {
  uint32_t sums[3] = {};  // wrapping sums of the three kept sizes' own amounts
  for (uint32_t l = 0; l < table.levels; ++l) {
    const uint32_t* row = table.Row(l);
    uint32_t c[3] = {};
    if (table.sizes == 3) {
      c[0] = row[0], c[1] = row[1], c[2] = row[2];
    } else if (table.sizes == 1) {
      c[0] = c[1] = c[2] = row[0];
    } else {
      out.Zeros(kTripleBytes);
      continue;
    }
    for (const uint32_t v : c) out.U16(v & 0xFFFF);
    sums[0] += c[0] - c[1];
    sums[1] += c[1] - c[2];
    sums[2] += c[2];
  }
  dotClass = 0;
  if (table.sizes == 3) dotClass = sums[0] ? 1 : sums[1] ? 2 : sums[2] ? 3 : 0;
}

bool WriteTripleSections(const ParameterBlobContext& c, const DistinctTables& d, uint8_t* classes,
                         uint64_t& total) {
  c.header.dotTableCount = d.count;
  for (uint32_t r = 0; r < kModeRows; ++r)
    for (uint32_t j = 0; j < c.planeCount; ++j) c.header.dotTableOfPlane[r][j] = d.map[r][j];
  for (uint32_t k = 0; k < d.count; ++k) {
    const DotSeparationTable& table = *d.table[k];
    uint64_t size = 0;
    const uint8_t* block = MakeSection(
        c.pool, size, [&](ByteWriter& out) { WriteDotSizeTriples(out, table, classes[k]); });
    if (!block) return false;
    c.header.dotTriples[k] = AddressOf(block);
    total += size;
  }
  return true;
}

// The tone curve of ink i: its inverse ink curve in sixteenths of a level.
bool WritePlaneCurve(ByteWriter& out, const DotSet* set, const InkSetRecord* inks, uint32_t i) {
  if (!inks || static_cast<int32_t>(i) >= inks->PlaneCount() || !set || !set->separation)
    return false;
  uint32_t inverse[kToneTableSize];
  if (!GetInverseInkCurve(set, inverse, static_cast<uint8_t>(inks->inkList->ids[i]))) return false;
  if (set->separation->tables[i].levels != kCurveLevels) return false;
  for (const uint32_t v : inverse) out.U16(((v + 8) >> 4) & 0xFFFF);
  return true;
}

void WriteIdentityCurve(ByteWriter& out) {
  for (uint32_t k = 0; k < kCurveLevels; ++k) out.U16(k * kIdentityStep);
}

// Ink curves and dot classes. curve(writer, i) writes ink i's curve and says whether it can.
template <class Curve, class Class>
bool WriteCurveSections(const ParameterBlobContext& c, uint32_t inks, uint64_t& total,
                        Curve&& curve, Class&& classOf) {
  for (uint32_t i = 0; i < inks && i < kBlobInks; ++i) {
    bool ok = true;
    uint64_t size = 0;
    const uint8_t* block = MakeSection(c.pool, size, [&](ByteWriter& out) { ok = curve(out, i); });
    if (!ok || !block) return false;
    c.header.inkCurve[i] = AddressOf(block);
    total += size;
    if (c.header.dotClass[i] != 0) c.header.dotClass[i] = classOf(i);
  }
  return true;
}

}  // namespace

uint64_t WriteBlobCurveSections(const ParameterBlobContext& c) {
  PreparedTables prepared(c.pool);
  DistinctTables d{};
  uint8_t classes[kBlobDotTables] = {};
  uint64_t total = 0;
  if (!PrepareReducedPlaneTables(c, prepared) || !DeduplicateAcrossRows(c, prepared, d) ||
      !WriteTripleSections(c, d, classes, total))
    return 0;
  const DotSet* set = c.sources.pass0[0];
  const bool written = WriteCurveSections(
      c, c.inkCount, total,
      [&](ByteWriter& out, uint32_t i) { return WritePlaneCurve(out, set, c.inks, i); },
      [&](uint32_t i) {
        uint8_t smallest = kNoClass;
        for (uint32_t r = 0; r < c.rows; ++r)
          if (classes[d.map[r][i]] < smallest) smallest = classes[d.map[r][i]];
        return smallest;
      });
  return written ? total : 0;
}

uint64_t WriteBlobLevelTableCurveSections(const ParameterBlobContext& c) {
  PreparedTables prepared(c.pool);
  DistinctTables d{};
  uint8_t classes[kBlobDotTables] = {};
  uint64_t total = 0;
  if (!PrepareRelinearisedPlaneTables(c, prepared) || !DeduplicatePlaneTables(c, prepared, d) ||
      !WriteTripleSections(c, d, classes, total))
    return 0;
  const uint32_t orderCount = c.inks ? static_cast<uint32_t>(c.inks->OrderCount()) : 0;
  const bool written = WriteCurveSections(
      c, orderCount, total,
      [&](ByteWriter& out, uint32_t i) {
        if (i >= kMaxPlanes || prepared.table[0][i].levels != kCurveLevels) return false;
        WriteIdentityCurve(out);
        return true;
      },
      [&](uint32_t i) {
        const uint8_t a = classes[d.map[0][i]], b = classes[d.map[1][i]];
        return a < b ? a : b;
      });
  return written ? total : 0;
}

}  // namespace zav

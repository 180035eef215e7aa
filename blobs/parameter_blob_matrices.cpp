// Screen sections: the threshold matrices of the halftone planes merged into at most four of one
// geometry, and the cell-pattern tables of mode row 0 with their cell matrices and pattern codes.
// Either may find nothing it can write; the blob then goes without it.
#include "blobs/parameter_blob_sections.h"

#include "core/last_error.h"

namespace zav {
namespace {

// Turns screen data into pool blocks plus header fields through two writers that do not call each
// other. The matrix writer takes one matrix table per mode row, folds equal matrices into one
// list, checks that they share a geometry and copies their cells. The cell-pattern writer folds
// row 0's tables by pointer, checks their sizes and writes four blocks for each. Both set their
// count field last, once every block exists. Source data that is refused gives kNoSections, while
// a block that cannot be made gives kBlobFails.
enum class MatrixSectionError : uint32_t {
  TooManyPlanes = 7215,
  MergeFailed = 7214,
  TooManyMatrices = 7702,
  FirstWidth = 7703,   // not 16, 32, 128, 256, 512 or 1024
  FirstHeight = 7704,  // not 1..1024
  FirstShiftY = 7705,
  OtherGeometry = 7706,  // a matrix of another geometry than the first, or shifted down
  TooManyCellTables = 8501,
  CellMatrixWidth = 8502,  // sub-dots across not a power of two in 8..512
  CellHeight = 8503,
};

constexpr uint32_t kMatrixWidths[] = {16, 32, 128, 256, 512, 1024};
inline constexpr uint32_t kMaxMatrixHeight = 1024;
inline constexpr uint32_t kTransitionLimit = 32;
inline constexpr uint32_t kOrderBytesPerCell = 8;
inline constexpr uint32_t kMinSubDotsAcross = 8;
inline constexpr uint32_t kMaxSubDotsAcross = 512;
inline constexpr uint32_t kMaxCellHeight = 256;

// The two accepted pairings of sub-dots in a cell and entries in the code table; 8 sub-dots with
// 1024 codes, for example, is refused.
struct CodeTableShape {
  uint32_t subDots;
  uint32_t codes;
};
constexpr CodeTableShape kCodeTableShapes[] = {{8, 256}, {16, 1024}};

// Compares geometry first, then every cell. A matrix whose cells are not 2 bytes wide, or that has
// no data, equals nothing, not even itself, so each plane that uses it gets its own list entry;
// WriteBlobMatrixSections then refuses the whole list.
bool MatricesEqual(const ThresholdMatrix& a, const ThresholdMatrix& b) {
  if (a.width != b.width || a.height != b.height || a.shiftX != b.shiftX || a.shiftY != b.shiftY ||
      a.stride != b.stride || a.cellBytes != 2 || b.cellBytes != 2 || !a.data || !b.data)
    return false;
  const uint64_t cells = uint64_t{a.width} * a.height;
  const uint16_t* x = a.Cells16();
  const uint16_t* y = b.Cells16();
  for (uint64_t i = 0; i < cells; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// The merge result: map[r][j] is the index in matrix of the entry for row r and halftone plane j.
// It must start zeroed, since count is read before anything is stored.
struct DistinctMatrices {
  const ThresholdMatrix* matrix[kBlobMatrices];
  uint8_t count;
  uint8_t map[kModeRows][kMaxPlanes];
};

// Every row's halftone planes against one shared list. A plane without a matrix is listed too,
// and the comparison stops at the first such entry.
bool MergeEqualMatrices(const ParameterBlobContext& c,
                        const PlaneMatrixTable* const (&tables)[kModeRows], DistinctMatrices& d) {
  for (uint32_t r = 0; r < c.rows; ++r)
    for (uint32_t j = 0; j < c.planeCount; ++j) {
      const ThresholdMatrix* candidate = tables[r]->rowMatrix[c.inkPlane[j]];
      uint8_t k = 0;
      // A null candidate matches no entry, so it passes over every real matrix and is appended.
      // With planes holding A, B, A the loop stops at 0, 1, 0, and the list ends with two entries.
      while (k < d.count && d.matrix[k] && !(candidate && MatricesEqual(*d.matrix[k], *candidate)))
        ++k;
      if (k == d.count || !d.matrix[k]) {
        // Checked before the append, so a fifth entry is refused instead of being written past the
        // array.
        if (d.count == kBlobMatrices) return Fail(MatrixSectionError::TooManyMatrices), false;
        k = d.count++;
        d.matrix[k] = candidate;
      }
      d.map[r][j] = k;
    }
  if (c.rows == 1)
    for (uint32_t j = 0; j < c.planeCount; ++j) d.map[1][j] = d.map[0][j];
  return true;
}

bool IsMatrixWidth(uint32_t width) {
  for (const uint32_t w : kMatrixWidths)
    if (w == width) return true;
  return false;
}

// The geometry every listed matrix shares; the byte size of one cell section, 0 when refused.
uint64_t CheckMatrixHeader(const ParameterBlobContext& c, const DistinctMatrices& d) {
  // The caller must have ruled out an empty list and null entries, because the first matrix is
  // dereferenced at once.
  HalftoneBlobHeader& header = c.header;
  const ThresholdMatrix& first = *d.matrix[0];
  if (!IsMatrixWidth(first.width & 0xFFFF)) return FailSections(MatrixSectionError::FirstWidth);
  const uint32_t height = first.height & 0xFFFF;
  if (height < 1 || height > kMaxMatrixHeight) return FailSections(MatrixSectionError::FirstHeight);
  if ((first.shiftY & 0xFFFF) != 0) return FailSections(MatrixSectionError::FirstShiftY);
  // Starts at 0 although the first matrix trivially matches itself, because this pass also fills
  // the header's geometry fields.
  for (uint32_t k = 0; k < d.count; ++k) {
    const ThresholdMatrix& m = *d.matrix[k];
    if (m.width != first.width || m.height != first.height || m.shiftX != first.shiftX ||
        m.shiftY != 0)
      return FailSections(MatrixSectionError::OtherGeometry);
    header.matrixWidth[k] = static_cast<uint16_t>(m.width);
    header.matrixHeight[k] = static_cast<uint16_t>(m.height);
    header.matrixShiftX[k] = static_cast<uint16_t>(m.shiftX);
  }
  // One size serves for all, as every matrix has the same geometry: 128 x 128 cells take 32768
  // bytes.
  return uint64_t{first.width} * first.height * 2;
}

struct DistinctCellTables {
  const CellPatternTable* table[kBlobCellPatterns];
  uint32_t count;
};

// Equal tables are one shared object, so identity decides.
bool DeduplicateMatrixSections(const ParameterBlobContext& c, const CellPatternTables& tables,
                               DistinctCellTables& d) {
  // Tables held as T, U, T, with plane positions 0, 1, 2, give header entries 0, 1, 0 and a list
  // of two. A null table is listed like any other and refused in CheckMatrixSizes.
  for (uint32_t j = 0; j < c.planeCount; ++j) {
    const uint8_t x = c.planePosition[j];
    uint32_t k = 0;
    while (k < j && tables.plane[k] != tables.plane[j]) ++k;
    if (k < j) {
      c.header.cellPatternOfPlane[x] = c.header.cellPatternOfPlane[c.planePosition[k]];
      continue;
    }
    if (d.count == kBlobCellPatterns) return Fail(MatrixSectionError::TooManyCellTables), false;
    c.header.cellPatternOfPlane[x] = d.count;
    d.table[d.count++] = tables.plane[j];
  }
  return true;
}

bool CheckMatrixSizes(const ParameterBlobContext& c, const DistinctCellTables& d) {
  HalftoneBlobHeader& header = c.header;
  for (uint32_t k = 0; k < d.count; ++k) {
    const CellPatternTable* t = d.table[k];
    if (!t) return false;
    const uint64_t across = uint64_t{t->columns} * t->cellWidth;
    // A power of two shares no bit with the number below it: 32 columns of 8 sub-dots give 256 and
    // pass, 3 columns give 24 and fail. The lower bound also stops 0, which the bit test alone
    // would let through.
    if (across < kMinSubDotsAcross || across > kMaxSubDotsAcross || (across & (across - 1)) != 0)
      return Fail(MatrixSectionError::CellMatrixWidth), false;
    if (t->cellHeight > kMaxCellHeight) return Fail(MatrixSectionError::CellHeight), false;
    header.cellColumns[k] = static_cast<uint16_t>(t->columns);
    header.cellRows[k] = static_cast<uint16_t>(t->rows);
    header.cellWidth[k] = static_cast<uint8_t>(t->cellWidth);
    header.cellHeight[k] = static_cast<uint8_t>(t->cellHeight);
    header.cellShiftX[k] = static_cast<uint16_t>(t->shiftX);
  }
  return true;
}

bool HasCodeTableShape(const CellPatternTable& t) {
  for (const CodeTableShape shape : kCodeTableShapes)
    if (t.cellWidth * t.cellHeight == shape.subDots && t.codeCapacity == shape.codes) return true;
  return false;
}

// The four blocks of one cell-pattern table; kBlobFails only when memory runs out.
SectionsWritten WriteCellTableSections(const ParameterBlobContext& c, const CellPatternTable& t,
                                       uint32_t k) {
  HalftoneBlobHeader& header = c.header;
  const uint64_t cells = uint64_t{t.columns} * t.rows;
  // Zero cells must be refused here: MakeSection answers null for an empty section, which would be
  // taken for a failed block and fail the whole blob.
  if (t.limit != kTransitionLimit || cells == 0 || !HasCodeTableShape(t) || !t.levels ||
      !t.patterns || !t.codes || !t.cellOrder)
    return kNoSections;
  uint64_t total = 0;
  // Makes one block and stores its address, or 0 if there is none. The && chain below stops at the
  // first failure, so later blocks are not attempted.
  auto section = [&](uint64_t& field, auto&& fill) {
    uint64_t size = 0;
    const uint8_t* block = MakeSection(c.pool, size, fill);
    field = AddressOf(block);
    total += size;
    return block != nullptr;
  };
  // A table of 16 cells with 256 codes takes 512 bytes of levels, 1024 of patterns, 1024 of codes
  // and 128 of cell order, 2688 in all.
  const bool written =
      section(header.transitionLevels[k],
              [&](ByteWriter& out) { out.Copy(t.levels, cells * kTransitionLimit); }) &&
      section(header.transitionPatterns[k],
              [&](ByteWriter& out) {
                for (uint64_t i = 0; i < cells * kTransitionLimit; ++i) out.U16(t.patterns[i]);
              }) &&
      section(header.patternCodes[k],
              [&](ByteWriter& out) {
                for (uint32_t i = 0; i < t.codeCapacity; ++i) out.U32(t.codes[i]);
              }) &&
      section(header.cellOrder[k],
              [&](ByteWriter& out) { out.Copy(t.cellOrder, cells * kOrderBytesPerCell); });
  return written ? SectionsWritten{total, false} : kBlobFails;
}

}  // namespace

SectionsWritten WriteBlobMatrixSections(const ParameterBlobContext& c) {
  HalftoneBlobHeader& header = c.header;
  // The plane maps in the context and the header hold kBlobInks entries, so this test comes before
  // any loop over the planes.
  if (c.planeCount > kBlobInks) return Fail(MatrixSectionError::TooManyPlanes), kNoSections;
  const PlaneMatrixTable* tables[kModeRows] = {};
  // Every mode row must supply a matrix table, or no matrices are written at all.
  for (uint32_t r = 0; r < c.rows; ++r) {
    const ScreenSetList* list = c.sources.screens[r];
    if (!list || list->setCount < 1 || !list->matrices[0]) return kNoSections;
    tables[r] = list->matrices[0];
  }
  DistinctMatrices d{};
  if (!MergeEqualMatrices(c, tables, d))
    return RecordError(MatrixSectionError::MergeFailed), kNoSections;
  // Only row 0's map reaches the header, yet row 1's matrices are in the same list, count towards
  // the limit of four and get blocks too.
  for (uint32_t j = 0; j < c.planeCount; ++j) header.matrixOfPlane[j] = d.map[0][j];
  if (d.count == 0) return kNoSections;
  // Must precede CheckMatrixHeader, which dereferences every entry, and the copy below, which
  // reads cells as 16-bit values.
  for (uint32_t k = 0; k < d.count; ++k)
    if (!d.matrix[k] || !d.matrix[k]->data || d.matrix[k]->cellBytes != 2) return kNoSections;
  const uint64_t size = CheckMatrixHeader(c, d);
  if (size == 0) return kNoSections;
  for (uint32_t k = 0; k < d.count; ++k) {
    const ThresholdMatrix& m = *d.matrix[k];
    const uint64_t cells = uint64_t{m.width} * m.height;
    uint64_t written = 0;
    const uint8_t* block = MakeSection(c.pool, written, [&](ByteWriter& out) {
      for (uint64_t i = 0; i < cells; ++i) out.U16(m.Cells16()[i]);
    });
    // The geometry check has ruled out empty matrices, so null here means the block could not be
    // made, not that there was nothing to write.
    if (!block) return kBlobFails;
    header.matrixCells[k] = AddressOf(block);
  }
  header.matrixCount = d.count;
  return {d.count * size, false};
}

SectionsWritten WriteBlobMatrixPairSections(const ParameterBlobContext& c) {
  const CellPatternHolder* holder = c.sources.cellPatterns[0];
  if (!holder || !holder->slots[0]) return kNoSections;
  DistinctCellTables d{};
  // The order matters: the first call builds the list, the second rejects null tables in it before
  // the loop below dereferences them.
  if (!DeduplicateMatrixSections(c, *holder->slots[0], d) || !CheckMatrixSizes(c, d))
    return kNoSections;
  uint64_t total = 0;
  for (uint32_t k = 0; k < d.count; ++k) {
    const SectionsWritten table = WriteCellTableSections(c, *d.table[k], k);
    if (table.failed) return kBlobFails;
    // A written table never has 0 bytes, so 0 without the failed flag means the table was refused.
    // One such table drops the whole cell-pattern part, and cellPatternCount is left unset.
    if (table.bytes == 0) return kNoSections;
    total += table.bytes;
  }
  c.header.cellPatternCount = d.count;
  return {total, false};
}

}  // namespace zav

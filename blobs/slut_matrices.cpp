// Matrix chunks: the distinct threshold matrices of mode row 0's screen sets, the matrix every ink
// uses at each of three screen levels, and every ink's start offset in screen set 0.
#include "blobs/slut_stream.h"

#include "core/ink_sets.h"

namespace zav {
namespace {

// Tags of the matrix section: the count chunk, then one chunk per distinct matrix with consecutive
// tags, so matrix 2 gets 0x40012.
inline constexpr uint32_t kMatrixCountTag = 0x40000;
inline constexpr uint32_t kFirstMatrixTag = 0x40010;
inline constexpr int kMaxDistinctMatrices = 4;
inline constexpr int kScreenLevels = 3;

struct SlutMatrixTags {
  int32_t inkId;
  uint32_t tag[kScreenLevels];
};
// Ink ids 12 and 0 share one tag triple. The lookup has no length to stop at, so the row with id
// -1 must stay last.
constexpr SlutMatrixTags kSlutMatrixTagTable[] = {
    {1, {0x40110, 0x40111, 0x40112}},  {2, {0x40120, 0x40121, 0x40122}},
    {3, {0x40130, 0x40131, 0x40132}},  {12, {0x40140, 0x40141, 0x40142}},
    {4, {0x40150, 0x40151, 0x40152}},  {5, {0x40160, 0x40161, 0x40162}},
    {7, {0x40170, 0x40171, 0x40172}},  {11, {0x40180, 0x40181, 0x40182}},
    {14, {0x40190, 0x40191, 0x40192}}, {15, {0x401A0, 0x401A1, 0x401A2}},
    {9, {0x401B0, 0x401B1, 0x401B2}},  {13, {0x401C0, 0x401C1, 0x401C2}},
    {0, {0x40140, 0x40141, 0x40142}},  {21, {0x401D0, 0x401D1, 0x401D2}},
    {23, {0x401E0, 0x401E1, 0x401E2}}, {-1, {0, 0, 0}},
};
constexpr SlutInkTag kSlutOffsetTagTable[] = {
    {1, 0x50001}, {2, 0x50002},  {3, 0x50003},  {12, 0x50004}, {4, 0x50005}, {5, 0x50006},
    {7, 0x50007}, {11, 0x50008}, {14, 0x50009}, {15, 0x5000A}, {9, 0x5000B}, {13, 0x5000C},
    {0, 0x50004}, {21, 0x5000D}, {23, 0x5000E}, {-1, 0},
};

// level must lie in 0 to 2 and is not checked here. An ink the table does not list gives kNoChunk,
// and the caller then fails the blob.
uint32_t FindMatrixTag(int32_t inkId, int level) {
  for (const SlutMatrixTags* row = kSlutMatrixTagTable; row->inkId != -1; ++row)
    if (row->inkId == inkId) return row->tag[level];
  return kNoChunk;
}

// Shift field kinds: which of the two shifts follows.
enum ShiftField : uint32_t { kShiftYFollows = 1, kShiftXFollows = 2 };

// The distinct matrices in the order they are first met, and for each level and plane a position
// in that order. The pointers are borrowed from the screen set list, which must outlive the
// collection.
struct MatrixCollection {
  int32_t count;
  const ThresholdMatrix* matrices[kMaxDistinctMatrices];
  int32_t index[kScreenLevels][kMaxPlanes];  // -1: the plane has no matrix
};

// Compares addresses, not cells, so equal matrices stored twice count as two. found is passed in
// because c.count is set only once collecting has succeeded.
int32_t PositionIn(const MatrixCollection& c, int32_t found, const ThresholdMatrix* matrix) {
  for (int32_t i = 0; i < found; ++i)
    if (c.matrices[i] == matrix) return i;
  return -1;
}

// Walks the sets twice: first to list the matrices, then to look up each plane's position in that
// list. If set 0 uses A, B, A and set 1 uses B, C, B, the list is A, B, C and the index rows are
// 0, 1, 0 and 1, 2, 1; level 2 then repeats 0, 1, 0.
bool CollectDistinctMatrices(MatrixCollection& c, const ScreenSetList& list, int32_t inkCount) {
  const uint32_t sets = list.setCount;
  if (list.distinctCount > kMaxDistinctMatrices || sets > kScreenLevels) return false;
  int32_t found = 0;
  for (uint32_t s = 0; s < sets; ++s) {
    if (!list.matrices[s]) return false;
    for (const ThresholdMatrix* matrix : list.matrices[s]->rowMatrix) {
      if (!matrix || PositionIn(c, found, matrix) >= 0) continue;
      // distinctCount is only what the list states, so the array bound is tested again before each
      // store.
      if (found == kMaxDistinctMatrices) return false;
      c.matrices[found++] = matrix;
    }
  }
  if (found != static_cast<int32_t>(list.distinctCount)) return false;
  const int32_t planes = inkCount < kMaxPlanes ? inkCount : kMaxPlanes;
  for (uint32_t s = 0; s < sets; ++s)
    for (int32_t p = 0; p < planes; ++p) {
      const ThresholdMatrix* matrix = list.matrices[s]->rowMatrix[p];
      c.index[s][p] = matrix ? PositionIn(c, found, matrix) : -1;
    }
  // A list of fewer screen sets repeats level 0 at the levels it lacks.
  for (uint32_t s = sets; s < kScreenLevels; ++s)
    for (int32_t p = 0; p < planes; ++p) c.index[s][p] = c.index[0][p];
  c.count = found;
  return true;
}

// The body is 8 bytes, so it needs no padding and the chunk takes 16 with its header. It fails
// only for the tag kNoChunk, which its callers rule out, so they add the result unchecked.
uint64_t WriteSmallChunk(uint8_t*& position, uint32_t tag, uint32_t value, uint32_t second) {
  return WriteSlutChunk(position, [&](ByteWriter& out) {
    out.U32(kSlutBodyVersion);
    out.U16(value);
    out.U16(second);
    return tag;
  });
}

uint64_t WriteSlutMatrixChunk(uint8_t*& position, const ThresholdMatrix& matrix, uint32_t tag) {
  return WriteSlutChunk(position, [&](ByteWriter& out) -> uint32_t {
    const uint64_t cells = uint64_t{matrix.width} * matrix.height;
    // The cells are read as 16-bit values below, so other sizes are refused; BuildSlutSources asks
    // for cellBytes 2.
    if (!matrix.data || matrix.cellBytes != 2) return kNoChunk;
    out.U32(kSlutBodyVersion);
    out.U16(matrix.width);
    out.U16(matrix.height);
    out.U8(1);
    if (matrix.shiftX == 0) {
      out.U8(kShiftYFollows);
      out.U16(matrix.shiftY);
    } else if (matrix.shiftY == 0) {
      out.U8(kShiftXFollows);
      out.U16(matrix.shiftX);
    }
    out.Zeros(4);
    // Row-pair matrices store exactly width x height cells, in the order the blob keeps.
    const uint16_t* values = matrix.Cells16();
    // With one shift stored, the fields before the cells take 16 bytes. A 3 x 3 matrix adds 18,
    // and the body of 34 is padded to 36.
    for (uint64_t i = 0; i < cells; ++i) out.U16(values[i]);
    return tag;
  });
}

}  // namespace

uint64_t WriteSlutMatrixChunks(uint8_t*& position, const ScreenSetList* list,
                               const InkSetRecord* inks, int32_t inkCount) {
  MatrixCollection c{};
  if (!list || !CollectDistinctMatrices(c, *list, inkCount)) return 0;
  // Count chunk: the count byte, then three zero bytes.
  uint64_t total = WriteSmallChunk(position, kMatrixCountTag, static_cast<uint8_t>(c.count), 0);
  for (int32_t i = 0; i < c.count; ++i) {
    const uint64_t chunk =
        WriteSlutMatrixChunk(position, *c.matrices[i], kFirstMatrixTag + uint32_t(i));
    if (chunk == 0) return 0;
    total += chunk;
  }
  for (int32_t k = 0; k < inkCount; ++k) {
    if (!inks || k >= inks->PlaneCount() || k >= kMaxPlanes) return 0;
    const int32_t inkId = inks->inkList->ids[k];
    for (int level = 0; level < kScreenLevels; ++level) {
      const uint32_t tag = FindMatrixTag(inkId, level);
      if (tag == kNoChunk) return 0;
      // A plane without a matrix has index -1, which the cast turns into 255; a real position is
      // at most 3, so the two stay distinct.
      total += WriteSmallChunk(position, tag, static_cast<uint8_t>(c.index[level][k]), 0);
    }
  }
  return total;
}

uint64_t WriteSlutMatrixOffsetChunks(uint8_t*& position, const ScreenSetList* list,
                                     const InkSetRecord* inks, int32_t inkCount) {
  if (inkCount <= 0 || !list || list->setCount == 0 || !list->offsets[0]) return 0;
  const PlaneOffsets& offsets = *list->offsets[0];
  uint64_t total = 0;
  for (int32_t k = 0; k < inkCount; ++k) {
    if (!inks || k >= inks->PlaneCount() || k >= kMaxPlanes) return 0;
    const uint32_t tag = FindSlutInkTag(kSlutOffsetTagTable, inks->inkList->ids[k]);
    if (tag == kNoChunk) return 0;
    const MatrixOffset start = offsets.plane[k];
    // Only the low 16 bits of each coordinate are kept: 0x10005 is stored as 5.
    total += WriteSmallChunk(position, tag, start.x & 0xFFFF, start.y & 0xFFFF);
  }
  return total;
}

}  // namespace zav

/*
 * Keeps all lines of a band step in one block and hands out pointers into it. CreatePlaneLineSet
 * fixes the layout and marks every line of its planes present; SetPlaneLinePresence rewrites those
 * flags from a row array. The plane getters test the flags through LineIndex on each call, so
 * presence must be set before they are used.
 */
#include "tables/plane_line_set.h"

namespace zav {

PlaneLineSet* CreatePlaneLineSet(int32_t planes, int32_t width, int32_t sampleBytes,
                                 int32_t attributeFlag, const uint32_t zeroPlanes[kMaxPlanes],
                                 int32_t blankPlane, MemoryPool* pool) {
  if (planes < 1 || planes > kMaxPlanes || width < 1 || sampleBytes < 1) return nullptr;
  if (attributeFlag != 0 && attributeFlag != 1) return nullptr;
  if (sampleBytes != 1 && sampleBytes != 2) return nullptr;
  PlaneLineSet* set = New<PlaneLineSet>(pool);
  if (!set) return nullptr;
  // Widths are at most 2^31 - 1, so the rounded length fits 64 bits and the block size is
  // checked by the pool.
  const uint64_t lineLength = (uint64_t(width) + 8) / 8 * 8;
  // Rounding up can pass the int32_t field: a width of 2^31 - 1 gives 2^31.
  if (lineLength > uint64_t(INT32_MAX)) return nullptr;
  const uint64_t lineCount = 2 * (uint64_t(planes) + uint64_t(attributeFlag));
  uint8_t* block = NewArray<uint8_t>(pool, lineCount * lineLength * uint64_t(sampleBytes));
  if (!block) return nullptr;
  set->planeCount = planes;
  set->lineLength = static_cast<int32_t>(lineLength);
  set->sampleBytes = sampleBytes;
  set->lines = block;
  // The offset is in bytes: 3 planes of 16 one-byte samples put the attribute lines at 96.
  set->attributeLines =
      attributeFlag ? block + 2 * uint64_t(planes) * lineLength * uint64_t(sampleBytes) : nullptr;
  for (int p = 0; p < planes; ++p) {
    set->zeroPlane[p] = zeroPlanes ? zeroPlanes[p] : 0;
    set->linePresent[p][0] = set->linePresent[p][1] = 1;
  }
  set->blankPlane = blankPlane;
  return set;
}

bool SetPlaneLinePresence(PlaneLineSet* set, const void* const* rows, int32_t lines) {
  if (!set || !rows || lines < 1 || lines > 2) return false;
  const int32_t planes = set->planeCount;
  for (int32_t p = 0; p < planes; ++p) {
    for (int32_t l = 0; l < 2; ++l) {
      // Testing l < lines first keeps a one-line call from reading past the end of rows.
      set->linePresent[p][l] = l < lines && rows[l * planes + p] != nullptr ? 1 : 0;
    }
  }
  return true;
}

namespace {

// The line index (2p + l) of a present line of that sample size, or -1.
int64_t LineIndex(const PlaneLineSet* set, int32_t plane, uint32_t line, int32_t sampleBytes) {
  if (!set || plane < 0 || plane >= set->planeCount || line > 1) return -1;
  if (set->sampleBytes != sampleBytes) return -1;
  const uint32_t l = set->singleLine == 1 ? 0 : line;
  if (set->linePresent[plane][l] != 1) return -1;
  return 2 * int64_t{plane} + l;
}

}  // namespace

uint8_t* GetPlaneLine8(PlaneLineSet* set, int32_t plane, uint32_t line) {
  const int64_t index = LineIndex(set, plane, line, 1);
  return index < 0 ? nullptr : set->lines + index * set->lineLength;
}

uint16_t* GetPlaneLine16(PlaneLineSet* set, int32_t plane, uint32_t line) {
  const int64_t index = LineIndex(set, plane, line, 2);
  // The cast comes first so that the offset counts samples: index 5 with length 16 is sample 80,
  // byte 160.
  return index < 0 ? nullptr : reinterpret_cast<uint16_t*>(set->lines) + index * set->lineLength;
}

uint8_t* GetAttributeLine(PlaneLineSet* set, uint32_t line) {
  if (!set || !set->attributeLines || line > 1) return nullptr;
  return set->singleLine == 1 || line == 0 ? set->attributeLines
                                           : set->attributeLines + set->lineLength;
}

}  // namespace zav

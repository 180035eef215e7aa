// The ink parameter table: rows of signed 16-bit values keyed by a 16-bit ink id. A value may be
// the byte offset, in the same resource, of a weight record {x0, y0, x1, y1}: a straight line that
// gives a dot size's weight in 16.16 fixed point.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

inline constexpr uint8_t kInkParamSignature[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};

struct InkParamTable {
  Bytes resource;  // the cached resource, valid while the parameter set lives
  int32_t kept;    // the 16-bit field at byte 16
  uint32_t format;
  uint32_t rowCount;
  uint32_t columnCount;
};

enum class InkParamError : uint32_t {
  Signature = 4651,
  Version = 4652,  // also a header cut short
  Format = 4653,   // also rows that run past the end of the resource
  ColumnOutOfRange = 4654,
  ZeroWidthInterval = 4655,
};

// The table, or null: a code is recorded for a refused resource, none when memory runs out.
InkParamTable* ReadInkParamTable(Bytes resource, ZAV_CompareFn compareBytes, MemoryPool* pool);

// The column's value in the first row whose key is key (sign-extended); 0 when no row has the key.
// A column outside the table records ColumnOutOfRange and gives 0.
int32_t GetInkParam(const InkParamTable* table, int32_t key, int32_t column);

struct InkWeightRecord {
  int16_t x0, y0, x1, y1;
};

// The weight record at byte offset of the table's resource; false when any of its 8 bytes lies
// outside the resource (or offset is negative), which callers treat as no record.
bool ReadInkWeightRecord(const InkParamTable& table, int32_t offset, InkWeightRecord* out);

// The line through (x0, y0) and (x1, y1) at x, times 256, plus 32768: y = 128 gives 1.0 in 16.16.
// -1 for x above 255; -1 and ZeroWidthInterval recorded when x1 = x0.
int32_t InterpolateInkWeight(const InkWeightRecord& record, uint32_t x);

}  // namespace zav

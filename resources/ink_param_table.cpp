/*
 * Validates a keyed table of 16-bit values once, then answers lookups straight from the resource's
 * bytes without copying the rows. ReadInkParamTable checks signature, version, format and row
 * extent, and GetInkParam relies on that extent when it scans. A value found there can serve as
 * the offset for ReadInkWeightRecord, which does its own bounds check because the load never looks
 * at weight records. InterpolateInkWeight then evaluates the line the record describes.
 */
#include "resources/ink_param_table.h"

#include "core/last_error.h"

namespace zav {
namespace {

constexpr uint64_t kVersionOffset = 8;
constexpr uint64_t kKeptOffset = 16;
constexpr uint64_t kRowCountOffset = 18;
constexpr uint64_t kColumnCountOffset = 19;
constexpr uint64_t kFormatOffset = 20;
constexpr uint64_t kHeaderSize = 32;
constexpr int16_t kVersion = 1;
constexpr uint32_t kFormat = 1;
constexpr uint64_t kWeightRecordSize = 8;

// A row is its key and then its values, all 16-bit.
constexpr uint64_t RowSize(uint32_t columns) { return 2 + 2 * uint64_t{columns}; }

}  // namespace

InkParamTable* ReadInkParamTable(Bytes resource, ZAV_CompareFn compareBytes, MemoryPool* pool) {
  if (!resource.Holds(0, sizeof kInkParamSignature) ||
      compareBytes(resource.data(), kInkParamSignature, sizeof kInkParamSignature) != 0) {
    return Fail(InkParamError::Signature);
  }
  InkParamTable* table = New<InkParamTable>(pool);
  if (!table) return nullptr;
  // The header's extent is tested before the version counts, so the fields copied below all lie
  // inside the resource.
  if (!resource.Holds(0, kHeaderSize) || resource.I16(kVersionOffset) != kVersion) {
    return Fail(InkParamError::Version);
  }
  *table = InkParamTable{resource, resource.I16(kKeptOffset), resource.U8(kFormatOffset),
                         resource.U8(kRowCountOffset), resource.U8(kColumnCountOffset)};
  if (table->format != kFormat) return Fail(InkParamError::Format);
  // At most 255 rows of 512 bytes: the product cannot overflow.
  if (!resource.Holds(kHeaderSize, table->rowCount * RowSize(table->columnCount))) {
    return Fail(InkParamError::Format);
  }
  return table;
}

int32_t GetInkParam(const InkParamTable* table, int32_t key, int32_t column) {
  if (!table) return 0;
  if (column < 0 || static_cast<uint32_t>(column) >= table->columnCount) {
    RecordError(CodeOf(InkParamError::ColumnOutOfRange));
    return 0;
  }
  const uint64_t rowSize = RowSize(table->columnCount);
  for (uint32_t r = 0; r < table->rowCount; ++r) {
    // With 3 columns a row takes 8 bytes, so row 2 begins at 32 + 16 = 48 and its column 1 is at
    // 48 + 2 + 2 = 52.
    const uint64_t row = kHeaderSize + r * rowSize;
    // The stored key is sign-extended, so bytes FF FF match key -1 and not 65535.
    if (table->resource.I16(row) == key) {
      return table->resource.I16(row + 2 + 2 * static_cast<uint64_t>(column));
    }
  }
  return 0;
}

bool ReadInkWeightRecord(const InkParamTable& table, int32_t offset, InkWeightRecord* out) {
  if (offset < 0 || !table.resource.Holds(static_cast<uint64_t>(offset), kWeightRecordSize)) {
    return false;
  }
  const uint64_t at = static_cast<uint64_t>(offset);
  const Bytes& bytes = table.resource;
  *out = InkWeightRecord{bytes.I16(at), bytes.I16(at + 2), bytes.I16(at + 4), bytes.I16(at + 6)};
  return true;
}

int32_t InterpolateInkWeight(const InkWeightRecord& record, uint32_t x) {
  constexpr uint32_t kLastLevel = 255;
  if (x > kLastLevel) return -1;
  if (record.x1 == record.x0) {
    RecordError(CodeOf(InkParamError::ZeroWidthInterval));
    return -1;
  }
  // Extreme records overflow 32 bits: the products wrap as 32-bit arithmetic does, without
  // undefined behaviour, and only the quotient is signed (the one quotient that overflows wraps as
  // well).
  const auto wrap = [](int32_t v) { return static_cast<uint32_t>(v); };
  // x is not held to x0..x1; outside them the line is extended. For {0, 0, 255, 128} at x = 255
  // the numerator is 255 * 128 * 256 = 8355840, the quotient 32768 and the result 65536, which is
  // 1.0.
  const uint32_t numerator =
      ((x - wrap(record.x0)) * wrap(record.y1) + (wrap(record.x1) - x) * wrap(record.y0)) * 256u;
  const int32_t width = record.x1 - record.x0;
  const int32_t dividend = static_cast<int32_t>(numerator);
  // Dividing the smallest 32-bit value by -1 is undefined in C++, so that width negates in
  // unsigned arithmetic instead.
  const uint32_t quotient = width == -1 ? 0u - numerator : static_cast<uint32_t>(dividend / width);
  return static_cast<int32_t>(quotient + 32768u);
}

}  // namespace zav

/*
 * Fills an ink parameter table in a buffer sized up front: header, then fixed-width rows, then
 * weight records. The buffer starts out zeroed, so header gaps and values missing from a short row
 * read as 0.
 */
#include "host/ink_param_writer.h"

#include <algorithm>

namespace zav::host {
namespace {

void PutI16(std::vector<uint8_t>& out, size_t at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[at] = static_cast<uint8_t>(bits);
  out[at + 1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace

std::vector<uint8_t> WriteInkParamTable(const InkParamTableDescription& description) {
  // A row is its 16-bit key and one 16-bit value per column: 3 columns make 8 bytes.
  const size_t rowSize = 2u + 2u * description.columns;
  std::vector<uint8_t> out(kInkParamHeaderSize + description.rows.size() * rowSize +
                           8 * description.weightRecords.size());
  std::copy(kInkParamSignature, kInkParamSignature + sizeof kInkParamSignature, out.begin());
  PutI16(out, 8, description.version);
  PutI16(out, 16, description.kept);
  out[18] = static_cast<uint8_t>(description.rows.size());
  out[19] = description.columns;
  out[20] = description.format;
  size_t at = kInkParamHeaderSize;
  for (const InkParamRow& row : description.rows) {
    PutI16(out, at, row.key);
    for (size_t c = 0; c < description.columns && c < row.values.size(); ++c) {
      PutI16(out, at + 2 + 2 * c, row.values[c]);
    }
    at += rowSize;
  }
  // The position is now just past the last row, which is what WeightRecordOffset(0) computes; both
  // must change together.
  for (const auto& record : description.weightRecords) {
    for (size_t i = 0; i < 4; ++i) PutI16(out, at + 2 * i, record[i]);
    at += 8;
  }
  return out;
}

}  // namespace zav::host

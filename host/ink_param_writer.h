// Writer of ink parameter tables: keyed rows of signed 16-bit values, and weight records
// {x0, y0, x1, y1} that values may point at by byte offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zav::host {

inline constexpr uint8_t kInkParamSignature[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
inline constexpr uint32_t kInkParamHeaderSize = 32;

struct InkParamRow {
  int16_t key = 0;
  std::vector<int16_t> values;  // padded with 0 or cut to the column count
};

struct InkParamTableDescription {
  int16_t version = 1;
  int16_t kept = 0;  // the 16-bit field at 16 that the engine keeps
  uint8_t format = 1;
  uint8_t columns = 0;
  std::vector<InkParamRow> rows;
  std::vector<std::array<int16_t, 4>> weightRecords;  // written after the rows, 8 bytes each

  // Where weight record i stands, for use as a row value.
  int16_t WeightRecordOffset(size_t i) const {
    return static_cast<int16_t>(kInkParamHeaderSize + rows.size() * (2u + 2u * columns) + 8 * i);
  }
};

std::vector<uint8_t> WriteInkParamTable(const InkParamTableDescription& description);

}  // namespace zav::host

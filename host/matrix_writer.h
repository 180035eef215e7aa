// Writers of the threshold-matrix resources from readable descriptions: the matrix-id table
// (kind 5), threshold matrices as a grid of samples or as a table of cells (kind 6), and the
// matrix offset record (kind 7).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zav::host {

inline constexpr uint8_t kMatrixIdTableSignature[4] = {0xFC, 0xF9, 0x2E, 0xB8};
inline constexpr uint8_t kSampleMatrixSignature[4] = {0xCF, 0xF9, 0x2E, 0x47};
inline constexpr uint8_t kCellMatrixSignature[4] = {0xE7, 0xCB, 0x0D, 0x1E};
inline constexpr uint8_t kOffsetRecordSignature[4] = {0xE7, 0xCB, 0x0D, 0xFF};

// One table of matrix ids per screen set, one id per processing position.
struct MatrixIdTableDescription {
  uint8_t layout = 2;  // 1: one table at 16; 2: a list of table offsets at 16
  std::vector<std::vector<uint16_t>> tables;
  std::optional<uint8_t> entries;     // override of the entries per table (else the first table's)
  std::optional<uint8_t> tableCount;  // override of the stored table count
};
std::vector<uint8_t> WriteMatrixIdTable(const MatrixIdTableDescription& description);

// Layout A: width x height samples, row by row.
struct SampleMatrixDescription {
  uint16_t width = 1;
  uint16_t height = 1;
  std::vector<uint16_t> samples;  // width x height thresholds, 0..4095 (16-bit may hold more)
  bool twelveBit = false;         // two samples in three bytes
  uint16_t shift = 0;
  uint8_t shiftDirection = 1;  // 1: the shift is horizontal, 0: vertical
  uint32_t fullScale = 4080;
  uint8_t byte27 = 0;
  std::array<uint8_t, 2> formatBytes = {3, 3};         // bytes 8 and 9
  std::optional<std::array<uint8_t, 2>> sampleFormat;  // bytes 22, 23; else (2, 0) or (1, 4)
  uint16_t samplesAt = 28;                             // 28 or more
};
std::vector<uint8_t> WriteSampleMatrix(const SampleMatrixDescription& description);
// A sample grid whose sample at (x, y) is value(x, y).
SampleMatrixDescription SampleMatrix(uint16_t width, uint16_t height,
                                     const std::function<uint16_t(uint32_t x, uint32_t y)>& value);

// Layout B: cells of cellWidth x cellHeight sub-dots, cells numbered row by row.
struct CellMatrixDescription {
  uint32_t width = 4;
  uint32_t height = 4;
  uint32_t cellWidth = 4;
  uint32_t cellHeight = 4;
  uint32_t entriesPerCell = 16;
  std::optional<uint32_t> cellCount;  // else (width x height) / (cellWidth x cellHeight)
  uint32_t shiftX = 0;
  uint32_t shiftY = 0;
  uint32_t fullScale = 4080;
  uint32_t version = 2;
  uint32_t word60 = 0;
  uint32_t areaLength = 0;          // bytes between the header and the cell table
  std::optional<uint32_t> tableAt;  // else 72 + areaLength
  // cell count x entriesPerCell entries: rank link in the top 4 bits, threshold in the low 12.
  std::vector<uint16_t> cells;
};
std::vector<uint8_t> WriteCellMatrix(const CellMatrixDescription& description);
// A cell matrix whose sub-dot at (x, y) has the threshold value(x, y): entry k of a cell holds the
// cell's k-th smallest threshold and, in its top bits, the rank of the sub-dot at position k.
CellMatrixDescription CellMatrix(uint32_t width, uint32_t height, uint32_t cellWidth,
                                 uint32_t cellHeight,
                                 const std::function<uint16_t(uint32_t x, uint32_t y)>& value);

// Per processing position {a_x, b_x, c_x, a_y, b_y, c_y}: the start offset along an axis of size
// s is (a x s) / b + c.
struct OffsetRecordDescription {
  uint32_t version = 1;
  std::vector<std::array<uint8_t, 6>> entries;
  std::optional<uint32_t> entryCount;  // override of the stored count
};
std::vector<uint8_t> WriteOffsetRecord(const OffsetRecordDescription& description);

}  // namespace zav::host

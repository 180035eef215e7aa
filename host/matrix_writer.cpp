/*
 * Turns matrix descriptions into little-endian bytes, appending field by field, so the order of
 * the Put calls is the stored layout. Each Write function starts with the 8 bytes of PutSignature,
 * adds its header and ends with the ids, samples, cells or entries. SampleMatrix and CellMatrix
 * fill a description from a function of (x, y), which the caller can adjust before handing it to
 * the matching writer. Counts and offsets overridden in a description are stored as given and do
 * not change the data that follows.
 */
#include "host/matrix_writer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace zav::host {
namespace {

// The 8 signature bytes plus sixteen 32-bit words. WriteCellMatrix resizes its output to this
// length plus the area, so a word added to that header needs a larger value here or it can be cut
// off.
constexpr size_t kCellHeaderSize = 72;

void Put8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(static_cast<uint8_t>(value)); }
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  Put8(out, value & 0xFF);
  Put8(out, (value >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) Put8(out, (value >> (8 * i)) & 0xFF);
}
void PutSignature(std::vector<uint8_t>& out, const uint8_t (&signature)[4]) {
  Put32(out, 0);
  out.insert(out.end(), signature, signature + 4);
}

}  // namespace

std::vector<uint8_t> WriteMatrixIdTable(const MatrixIdTableDescription& description) {
  std::vector<uint8_t> out;
  PutSignature(out, kMatrixIdTableSignature);
  // The stored entry count comes from the first table alone, while each table is written at its
  // own length. It takes one byte, so 255 is the highest count that fits.
  const size_t entries = description.entries
                             ? *description.entries
                             : (description.tables.empty() ? 0 : description.tables.front().size());
  Put8(out, description.layout);
  Put8(out, static_cast<uint32_t>(entries));
  Put8(out, description.tableCount ? *description.tableCount
                                   : static_cast<uint32_t>(description.tables.size()));
  out.resize(16, 0);
  if (description.layout == 2) {
    // The first table follows the offset list and each id takes two bytes: two tables of 3 ids
    // start at 16 + 8 = 24 and 24 + 6 = 30.
    size_t at = 16 + 4 * description.tables.size();
    for (const auto& table : description.tables) {
      Put32(out, static_cast<uint32_t>(at));
      at += 2 * table.size();
    }
  }
  for (const auto& table : description.tables) {
    for (uint16_t id : table) Put16(out, id);
  }
  return out;
}

std::vector<uint8_t> WriteSampleMatrix(const SampleMatrixDescription& description) {
  // Widening one factor first keeps the product out of int, which 65535 x 65535 would overflow
  // where int has 32 bits.
  if (description.samples.size() != size_t{description.width} * description.height) {
    throw std::invalid_argument("width x height samples");
  }
  std::vector<uint8_t> out;
  PutSignature(out, kSampleMatrixSignature);
  Put8(out, description.formatBytes[0]);
  Put8(out, description.formatBytes[1]);
  Put16(out, description.samplesAt);
  Put16(out, description.width);
  Put16(out, description.height);
  Put32(out, description.fullScale);
  Put16(out, 0);  // bytes 20-21
  const std::array<uint8_t, 2> format =
      description.sampleFormat
          ? *description.sampleFormat
          : (description.twelveBit ? std::array<uint8_t, 2>{1, 4} : std::array<uint8_t, 2>{2, 0});
  Put8(out, format[0]);
  Put8(out, format[1]);
  Put16(out, description.shift);
  Put8(out, description.shiftDirection);
  Put8(out, description.byte27);
  // The header is 28 bytes long here. A larger samplesAt leaves a zero-filled gap, and the max
  // keeps a smaller one from cutting the header.
  out.resize(std::max<size_t>(out.size(), description.samplesAt), 0);

  if (!description.twelveBit) {
    for (uint16_t sample : description.samples) Put16(out, sample);
    return out;
  }
  // Sample i is the u16 at byte 3i / 2, shifted right by 4 when i is odd, low 12 bits.
  const size_t n = description.samples.size();
  // Rounded up so that an odd last sample keeps its high bits: 3 samples take 5 bytes.
  std::vector<uint8_t> packed((3 * n + 1) / 2, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = description.samples[i] & 0xFFFu;
    const size_t at = 3 * i / 2;
    // Two neighbours share the middle byte, so the odd branch must keep the low half that the even
    // one wrote: 0xABC gives BC 0A, and 0x123 after it makes that BC 3A 12.
    if (i % 2 == 0) {
      packed[at] = static_cast<uint8_t>(v);
      packed[at + 1] = static_cast<uint8_t>((packed[at + 1] & 0xF0) | (v >> 8));
    } else {
      packed[at] = static_cast<uint8_t>((packed[at] & 0x0F) | ((v & 0xF) << 4));
      packed[at + 1] = static_cast<uint8_t>(v >> 4);
    }
  }
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

SampleMatrixDescription SampleMatrix(uint16_t width, uint16_t height,
                                     const std::function<uint16_t(uint32_t, uint32_t)>& value) {
  SampleMatrixDescription description;
  description.width = width;
  description.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) description.samples.push_back(value(x, y));
  }
  return description;
}

std::vector<uint8_t> WriteCellMatrix(const CellMatrixDescription& description) {
  std::vector<uint8_t> out;
  PutSignature(out, kCellMatrixSignature);
  const uint32_t cellArea = description.cellWidth * description.cellHeight;
  // A cell area of zero stores a count of 0 instead of dividing by it; 8 x 4 dots in 4 x 4 cells
  // give 32 / 16 = 2.
  const uint32_t cells = description.cellCount
                             ? *description.cellCount
                             : (cellArea ? description.width * description.height / cellArea : 0);
  Put32(out, description.version);
  Put32(out, description.tableAt ? *description.tableAt
                                 : static_cast<uint32_t>(kCellHeaderSize) + description.areaLength);
  Put32(out, description.entriesPerCell);
  Put32(out, description.cellWidth);
  Put32(out, description.cellHeight);
  Put32(out, cells);
  Put32(out, description.width);
  Put32(out, description.height);
  Put32(out, description.fullScale);
  Put32(out, 0);  // 44
  Put32(out, 0);  // 48
  Put32(out, description.shiftX);
  Put32(out, description.shiftY);
  Put32(out, description.word60);
  Put32(out, 0);  // 64
  Put32(out, description.areaLength);
  out.resize(kCellHeaderSize + description.areaLength, 0);
  for (uint16_t entry : description.cells) Put16(out, entry);
  return out;
}

// Both cell sizes are divisors and must not be zero, and a cell may have at most 16 sub-dots
// because a rank gets 4 bits. Only whole cells are produced, so width and height should be
// multiples of the cell size for the count that WriteCellMatrix derives to agree.
CellMatrixDescription CellMatrix(uint32_t width, uint32_t height, uint32_t cellWidth,
                                 uint32_t cellHeight,
                                 const std::function<uint16_t(uint32_t, uint32_t)>& value) {
  CellMatrixDescription description;
  description.width = width;
  description.height = height;
  description.cellWidth = cellWidth;
  description.cellHeight = cellHeight;
  description.entriesPerCell = cellWidth * cellHeight;
  const uint32_t columns = width / cellWidth;
  const uint32_t cells = columns * (height / cellHeight);
  for (uint32_t cell = 0; cell < cells; ++cell) {
    const uint32_t x0 = cell % columns * cellWidth;
    const uint32_t y0 = cell / columns * cellHeight;
    std::vector<uint16_t> thresholds;
    for (uint32_t y = 0; y < cellHeight; ++y) {
      for (uint32_t x = 0; x < cellWidth; ++x) thresholds.push_back(value(x0 + x, y0 + y) & 0xFFF);
    }
    std::vector<size_t> byRank(thresholds.size());
    std::iota(byRank.begin(), byRank.end(), size_t{0});
    // byRank[k] becomes the position of the k-th smallest threshold. Stable sorting ranks equal
    // thresholds by position, which keeps the result repeatable.
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](size_t a, size_t b) { return thresholds[a] < thresholds[b]; });
    std::vector<uint16_t> entries(thresholds.size(), 0);
    // Each pass fills the low bits of one entry and the top bits of another, hence the ORs.
    // Thresholds 30, 10, 40, 20 give byRank 1, 3, 0, 2 and the entries 0x200A, 0x0014, 0x301E,
    // 0x1028.
    for (size_t rank = 0; rank < byRank.size(); ++rank) {
      entries[rank] = static_cast<uint16_t>(entries[rank] | thresholds[byRank[rank]]);
      entries[byRank[rank]] = static_cast<uint16_t>(entries[byRank[rank]] | rank << 12);
    }
    description.cells.insert(description.cells.end(), entries.begin(), entries.end());
  }
  return description;
}

std::vector<uint8_t> WriteOffsetRecord(const OffsetRecordDescription& description) {
  std::vector<uint8_t> out;
  PutSignature(out, kOffsetRecordSignature);
  Put32(out, description.version);
  // The signature, the version, this word and the count fill 20 bytes, so the six-byte entries
  // begin at byte 20.
  Put32(out, 20);
  Put32(out, description.entryCount ? *description.entryCount
                                    : static_cast<uint32_t>(description.entries.size()));
  for (const auto& entry : description.entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace zav::host

#include "host/matrix_writer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace zav::host {
namespace {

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

std::vector<uint8_t> WriteMatrixIdTable(const MatrixIdTableSpec& spec) {
  std::vector<uint8_t> out;
  PutSignature(out, kMatrixIdTableSignature);
  const size_t entries =
      spec.entries ? *spec.entries : (spec.tables.empty() ? 0 : spec.tables.front().size());
  Put8(out, spec.layout);
  Put8(out, static_cast<uint32_t>(entries));
  Put8(out, spec.tableCount ? *spec.tableCount : static_cast<uint32_t>(spec.tables.size()));
  out.resize(16, 0);
  if (spec.layout == 2) {
    size_t at = 16 + 4 * spec.tables.size();
    for (const auto& table : spec.tables) {
      Put32(out, static_cast<uint32_t>(at));
      at += 2 * table.size();
    }
  }
  for (const auto& table : spec.tables) {
    for (uint16_t id : table) Put16(out, id);
  }
  return out;
}

std::vector<uint8_t> WriteSampleMatrix(const SampleMatrixSpec& spec) {
  if (spec.samples.size() != size_t{spec.width} * spec.height) {
    throw std::invalid_argument("width x height samples");
  }
  std::vector<uint8_t> out;
  PutSignature(out, kSampleMatrixSignature);
  Put8(out, spec.formatBytes[0]);
  Put8(out, spec.formatBytes[1]);
  Put16(out, spec.samplesAt);
  Put16(out, spec.width);
  Put16(out, spec.height);
  Put32(out, spec.fullScale);
  Put16(out, 0);  // bytes 20-21
  const std::array<uint8_t, 2> format =
      spec.sampleFormat
          ? *spec.sampleFormat
          : (spec.twelveBit ? std::array<uint8_t, 2>{1, 4} : std::array<uint8_t, 2>{2, 0});
  Put8(out, format[0]);
  Put8(out, format[1]);
  Put16(out, spec.shift);
  Put8(out, spec.shiftDirection);
  Put8(out, spec.byte27);
  out.resize(std::max<size_t>(out.size(), spec.samplesAt), 0);

  if (!spec.twelveBit) {
    for (uint16_t sample : spec.samples) Put16(out, sample);
    return out;
  }
  // Sample i is the u16 at byte 3i / 2, shifted right by 4 when i is odd, low 12 bits.
  const size_t n = spec.samples.size();
  std::vector<uint8_t> packed((3 * n + 1) / 2, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = spec.samples[i] & 0xFFFu;
    const size_t at = 3 * i / 2;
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

SampleMatrixSpec SampleMatrix(uint16_t width, uint16_t height,
                              const std::function<uint16_t(uint32_t, uint32_t)>& value) {
  SampleMatrixSpec spec;
  spec.width = width;
  spec.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) spec.samples.push_back(value(x, y));
  }
  return spec;
}

std::vector<uint8_t> WriteCellMatrix(const CellMatrixSpec& spec) {
  std::vector<uint8_t> out;
  PutSignature(out, kCellMatrixSignature);
  const uint32_t cellArea = spec.cellWidth * spec.cellHeight;
  const uint32_t cells =
      spec.cellCount ? *spec.cellCount : (cellArea ? spec.width * spec.height / cellArea : 0);
  Put32(out, spec.version);
  Put32(out,
        spec.tableAt ? *spec.tableAt : static_cast<uint32_t>(kCellHeaderSize) + spec.areaLength);
  Put32(out, spec.entriesPerCell);
  Put32(out, spec.cellWidth);
  Put32(out, spec.cellHeight);
  Put32(out, cells);
  Put32(out, spec.width);
  Put32(out, spec.height);
  Put32(out, spec.fullScale);
  Put32(out, 0);  // 44
  Put32(out, 0);  // 48
  Put32(out, spec.shiftX);
  Put32(out, spec.shiftY);
  Put32(out, spec.word60);
  Put32(out, 0);  // 64
  Put32(out, spec.areaLength);
  out.resize(kCellHeaderSize + spec.areaLength, 0);
  for (uint16_t entry : spec.cells) Put16(out, entry);
  return out;
}

CellMatrixSpec CellMatrix(uint32_t width, uint32_t height, uint32_t cellWidth, uint32_t cellHeight,
                          const std::function<uint16_t(uint32_t, uint32_t)>& value) {
  CellMatrixSpec spec;
  spec.width = width;
  spec.height = height;
  spec.cellWidth = cellWidth;
  spec.cellHeight = cellHeight;
  spec.entriesPerCell = cellWidth * cellHeight;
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
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](size_t a, size_t b) { return thresholds[a] < thresholds[b]; });
    std::vector<uint16_t> entries(thresholds.size(), 0);
    for (size_t rank = 0; rank < byRank.size(); ++rank) {
      entries[rank] = static_cast<uint16_t>(entries[rank] | thresholds[byRank[rank]]);
      entries[byRank[rank]] = static_cast<uint16_t>(entries[byRank[rank]] | rank << 12);
    }
    spec.cells.insert(spec.cells.end(), entries.begin(), entries.end());
  }
  return spec;
}

std::vector<uint8_t> WriteOffsetRecord(const OffsetRecordSpec& spec) {
  std::vector<uint8_t> out;
  PutSignature(out, kOffsetRecordSignature);
  Put32(out, spec.version);
  Put32(out, 20);
  Put32(out, spec.entryCount ? *spec.entryCount : static_cast<uint32_t>(spec.entries.size()));
  for (const auto& entry : spec.entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace zav::host

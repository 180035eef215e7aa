// Instances of the sample driver for the robustness tests: a store of one configuration with the
// creation records that go with it, and a flat page printed through the exports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/callbacks.h"
#include "host/matrix_writer.h"
#include "host/packer.h"
#include "host/resource_store.h"
#include "host/sample_driver.h"
#include "zav.h"

namespace zav::robust {

struct Configuration {
  std::string why;
  host::SampleConfiguration sample;
  uint32_t inputCode = 0;  // 0: the sample's own
  uint32_t docType = 0;    // 0: the sample's own
  uint32_t modeBits = ZAV_MODE_HALFTONE;
  bool matricesFromTheTop = false;  // every plane's screen starts on the matrix's first row
  uint32_t screenSets = 1;          // the sample's matrix in this many screen sets
};

inline host::SampleConfiguration Sample(uint32_t inkSet, uint32_t inputCode, uint32_t halftone,
                                        uint32_t bits, bool packed = false) {
  host::SampleConfiguration c;
  c.inkSet = inkSet;
  c.inputCode = inputCode;
  c.halftone = halftone;
  c.bitsPerDot = bits;
  c.maxWidth = 64;
  c.packed = packed;
  return c;
}

// The configuration at document type 7, whose RGB input separates through grey levels and whose
// planes are copied densely, with samples of bytesPerSample.
inline host::SampleConfiguration GreyLevels(host::SampleConfiguration c,
                                            uint32_t bytesPerSample = 1) {
  c.greyLevels = true;
  c.bytesPerSample = bytesPerSample;
  return c;
}
inline host::SampleConfiguration SixteenBit(host::SampleConfiguration c) {
  c.bytesPerSample = 2;
  return c;
}
// The configuration with an ink-parameter table and the ink value directory.
inline host::SampleConfiguration WithInkParameters(host::SampleConfiguration c) {
  c.inkParameters = true;
  return c;
}

// The sample driver's matrix-id table, its one matrix and its offset record.
inline constexpr uint32_t kMatrixIdsId = 300;
inline constexpr uint32_t kMatrixIdsKind = 5;
inline constexpr uint32_t kMatrixId = 301;
inline constexpr uint32_t kOffsetsId = 302;
inline constexpr uint32_t kOffsetsKind = 7;

// A store and the records of a configuration.
struct Driver {
  std::unique_ptr<host::ResourceStore> store = std::make_unique<host::ResourceStore>();
  InputFormat input{};
  OutputFormat output{};
  ClientCallbacks callbacks{};
  uint32_t modeBits = ZAV_MODE_HALFTONE;
};

inline Driver MakeDriver(const Configuration& c) {
  Driver d;
  const host::SampleFormats formats = host::AddSampleDriver(c.sample, *d.store);
  d.input = formats.input;
  d.output = formats.output;
  if (c.inputCode != 0) {
    d.input.inputCode = c.inputCode;
    const uint32_t planes = c.inputCode >= ZAV_INPUT_PLANES_FIRST ? c.inputCode - 100 : 1;
    d.input.pixelStride = planes;
  }
  if (c.docType != 0) d.output.docType = c.docType;
  if (c.screenSets > 1) {
    host::MatrixIdTableDescription ids;
    const size_t planes = host::SampleInkOrder(c.sample.inkSet).size();
    ids.tables.assign(c.screenSets,
                      std::vector<uint16_t>(planes, static_cast<uint16_t>(kMatrixId)));
    std::vector<uint8_t> bytes = host::WriteMatrixIdTable(ids);
    d.store->Add(kMatrixIdsId, kMatrixIdsKind, c.sample.packed ? host::PackBlock(bytes) : bytes);
  }
  if (c.matricesFromTheTop) {
    // The halftone-parameter blob takes screens that start on row 0 only.
    host::OffsetRecordDescription offsets;
    for (uint8_t p = 0; p < 12; ++p)
      offsets.entries.push_back({static_cast<uint8_t>(5 * p % 13), 13, 0, 0, 1, 0});
    std::vector<uint8_t> bytes = host::WriteOffsetRecord(offsets);
    d.store->Add(kOffsetsId, kOffsetsKind, c.sample.packed ? host::PackBlock(bytes) : bytes);
  }
  d.modeBits = c.modeBits;
  d.callbacks = d.store->Callbacks();
  return d;
}

// Samples of one line of the driver's input: every channel of every pixel at value.
inline std::vector<uint8_t> FlatLine(const InputFormat& input, uint8_t value) {
  return std::vector<uint8_t>(uint64_t{input.maxWidth} * input.pixelStride * input.bytesPerSample,
                              value);
}

// The channel pointers of lines identical lines of interleaved samples.
inline std::vector<const void*> ChannelRows(const InputFormat& input,
                                            const std::vector<uint8_t>& line, uint32_t lines) {
  const uint32_t channels = input.inputCode == ZAV_INPUT_THREE_CHANNEL  ? 3
                            : input.inputCode == ZAV_INPUT_FOUR_CHANNEL ? 4
                            : input.inputCode == ZAV_INPUT_ONE_PLANE    ? 1
                                                                        : input.inputCode - 100;
  std::vector<const void*> rows;
  for (uint32_t l = 0; l < lines; ++l) {
    for (uint32_t c = 0; c < channels; ++c) rows.push_back(line.data() + c * input.bytesPerSample);
  }
  return rows;
}

// Dot rows for one band of up to two lines, two layers each, of every plane.
struct DotRows {
  explicit DotRows(uint32_t rowBytes) : bytes(2 * 2 * 12, std::vector<uint8_t>(rowBytes)) {
    for (auto& row : bytes) rows.push_back(row.data());
  }
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<uint8_t*> rows;
};

}  // namespace zav::robust

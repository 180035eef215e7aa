// Cases that reach pixels: the sample driver's configurations with a page script, with and without
// adjustments, packed and not. The instance fuzzer starts from them.
#pragma once

#include <stdint.h>

#include <cmath>
#include <string>
#include <vector>

#include "fuzz/instance_case.h"
#include "host/matrix_writer.h"
#include "host/packer.h"
#include "host/resource_store.h"
#include "host/sample_driver.h"

namespace zav::fuzz {

// Every resource of a store, read back through its own fetch entry.
inline std::vector<ResourceEntry> ResourcesOf(host::ResourceStore& store) {
  constexpr uint32_t kIds = 4096, kKinds = 8;
  std::vector<ResourceEntry> all;
  for (uint32_t id = 0; id < kIds; ++id) {
    for (uint32_t kind = 0; kind < kKinds; ++kind) {
      if (!store.Has(id, kind)) continue;
      uint32_t size = 0;
      void* block = host::ResourceStore::Fetch(&store, &size, id, kind);
      const auto* bytes = static_cast<const uint8_t*>(block);
      all.push_back({id, static_cast<uint8_t>(kind), std::vector<uint8_t>(bytes, bytes + size)});
      host::ResourceStore::Release(&store, block);
    }
  }
  return all;
}

// An ink-amount curve record for the inks: 256 positions each on a scale of 4096, bent by gamma.
inline std::vector<uint8_t> CurveRecord(const std::vector<uint8_t>& inks, double gamma) {
  constexpr uint32_t kHeader = 128, kPoints = 256, kCapacity = 12, kTag = 0x190;
  std::vector<uint8_t> bytes(kHeader + 2 * kPoints * inks.size(), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, static_cast<uint32_t>(bytes.size()));
  bytes[8] = kTag & 0xFF;
  bytes[9] = kTag >> 8;
  put32(16, kPoints);
  put32(20, kCapacity);
  put32(24, static_cast<uint32_t>(inks.size()));
  for (size_t e = 0; e < inks.size(); ++e) {
    const auto offset = static_cast<uint32_t>(kHeader + 2 * kPoints * e);
    put32(32 + 8 * e, offset);
    put32(36 + 8 * e, inks[e]);
    for (uint32_t i = 0; i < kPoints; ++i) {
      const double v = 4096.0 * std::pow(i / 255.0, gamma);
      const auto value = static_cast<uint16_t>(v);
      bytes[offset + 2 * i] = static_cast<uint8_t>(value);
      bytes[offset + 2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
  return bytes;
}

// Adjustments that take the floating-point paths: the colour adjustment with its gamma, the
// level adjustments, per-plane values and an ink curve.
inline void Adjust(InstanceCase& c, const std::vector<uint8_t>& inks, uint32_t variant) {
  c.flags |= kFlagRecord;
  ZAV_GetDefaultValue(&c.record);
  c.record.colourGamma = 160 + 20 * static_cast<int32_t>(variant % 6);  // within 50..300
  for (int i = 0; i < 6; ++i)
    c.record.colourAdjust[i] = (i * 17 + 5 * static_cast<int32_t>(variant)) % 41 - 20;
  c.record.levelAdjust[0] = 10;
  c.record.levelAdjust[2] = 180;
  c.record.levelAdjust[3] = -15;
  c.record.levelAdjust[4] = 12;
  for (int p = 0; p < 12; ++p) c.record.planeValues[p] = 900 + 40 * p;
  c.blocks[0] = {0x20, 0x04, 0x10, 0x20, 0x30, 0x40};
  c.blocks[1] = CurveRecord(inks, 0.8 + 0.2 * variant);
}

// A page: tone tables, positions, halftoned bands of paper, ink and patterns on one and two lines,
// the counts, the converted planes, and the queries.
inline std::vector<uint8_t> PageScript(int32_t width, bool convert) {
  ScriptWriter s;
  s.Queries();
  s.StartPage(std::vector<int32_t>{});
  s.Band(Command::Halftone, width, 0, 1, 0, 0);
  s.Band(Command::Halftone, width, 0, 1, 1, 1);
  s.Band(Command::Halftone, width / 2, width / 4, 2, 2, 7);
  s.ToneTables(2, 0);
  s.Band(Command::Halftone, width, 0, 1, 4, 9, kRowSomeNullRows);
  s.DotCounts(0);
  s.ToneTables(kUnregister, 0);
  s.ResetPositions(std::vector<int32_t>{});
  s.Band(Command::Halftone, width, 0, 2, 5, 3);
  if (convert) s.Band(Command::Convert, width, 0, 1, 7, 4);
  s.DotCounts(2);
  s.EndPage();
  s.StartPage(std::vector<int32_t>{});
  s.Band(Command::Halftone, width, 0, 1, 0, 5, kRowNullAnyDot | kRowNoAttributes);
  s.EndPage();
  return s.w.Take();
}

struct NamedCase {
  std::string name;
  InstanceCase c;
};

// The resource (id, kind) of a case, or null.
inline ResourceEntry* Find(InstanceCase& c, uint32_t id, uint8_t kind) {
  for (ResourceEntry& r : c.resources) {
    if (r.id == id && r.kind == kind) return &r;
  }
  return nullptr;
}

// Seeds for the paths the sample configurations leave alone: one plane per ink, the edge step,
// the halftone-parameter blob, a colour table packed plane by plane.
inline void AddReachingSeeds(std::vector<NamedCase>& seeds) {
  constexpr uint32_t kWidth = 48;
  constexpr uint32_t kColourTableId = 100, kOffsetsId = 302;
  constexpr uint8_t kColourTableKind = 1, kOffsetsKind = 7;
  host::SampleConfiguration config;
  config.inkSet = host::kSampleSixInks;
  config.maxWidth = kWidth;
  host::ResourceStore store;
  const host::SampleFormats formats = host::AddSampleDriver(config, store);
  InstanceCase base;
  base.flags = ZAV_MODE_HALFTONE;
  base.input = formats.input;
  base.output = formats.output;
  base.resources = ResourcesOf(store);
  base.script = PageScript(kWidth, true);

  InstanceCase planes = base;  // six planes of one byte a pixel
  planes.input.inputCode = ZAV_INPUT_PLANES_FIRST + 2;
  planes.input.pixelStride = 6;
  seeds.push_back({"planes6", planes});

  InstanceCase edges = base;  // the black-and-white edge step, and blank clearing of CMYK input
  edges.edits = {{static_cast<uint8_t>(OptionWord::BlackWhiteEdges), 1}};
  seeds.push_back({"edge-step", edges});

  InstanceCase blob = base;  // screens that start on row 0, as the parameter blob takes them
  blob.flags |= ZAV_MODE_PARAMETER_BLOB | ZAV_MODE_SLUT;
  host::OffsetRecordDescription offsets;
  for (uint8_t p = 0; p < kMaxPlanes; ++p) {
    offsets.entries.push_back({static_cast<uint8_t>(5 * p % 13), 13, 0, 0, 1, 0});
  }
  if (ResourceEntry* r = Find(blob, kOffsetsId, kOffsetsKind))
    r->bytes = host::WriteOffsetRecord(offsets);
  seeds.push_back({"parameter-blob", blob});

  InstanceCase reordered = base;  // the colour table packed plane by plane
  if (ResourceEntry* r = Find(reordered, kColourTableId, kColourTableKind)) {
    r->bytes = host::PackBlock(host::ColourTableToPlaneMajor(r->bytes),
                               host::PackVariant::PlaneMajorColourTable);
  }
  seeds.push_back({"plane-major-table", reordered});

  // Document type 7: RGB through grey levels and six planes copied densely, each with samples of
  // one and of two bytes; and the ink-parameter table with the ink value directory.
  for (const uint32_t bytes : {1u, 2u}) {
    host::SampleConfiguration grey = config;
    grey.greyLevels = true;
    grey.bytesPerSample = bytes;
    grey.inkParameters = bytes == 2;
    host::ResourceStore greyStore;
    const host::SampleFormats greyFormats = host::AddSampleDriver(grey, greyStore);
    InstanceCase levels = base;
    levels.input = greyFormats.input;
    levels.output = greyFormats.output;
    levels.resources = ResourcesOf(greyStore);
    seeds.push_back({"grey-levels-" + std::to_string(8 * bytes), levels});

    InstanceCase dense = levels;
    dense.input.inputCode = ZAV_INPUT_PLANES_FIRST + 2;
    dense.input.pixelStride = 6;
    seeds.push_back({"dense-planes6-" + std::to_string(8 * bytes), dense});
  }

  host::SampleConfiguration inkParameters = config;
  inkParameters.inkParameters = true;
  host::ResourceStore inkStore;
  host::AddSampleDriver(inkParameters, inkStore);
  InstanceCase inks = base;
  inks.resources = ResourcesOf(inkStore);
  seeds.push_back({"ink-parameters", inks});
}

inline std::vector<NamedCase> SeedCases() {
  constexpr uint32_t kWidth = 48;
  std::vector<NamedCase> seeds;
  for (const uint32_t inks : {host::kSampleFourInks, host::kSampleSixInks})
    for (const uint32_t input : {ZAV_INPUT_THREE_CHANNEL, ZAV_INPUT_FOUR_CHANNEL})
      for (const uint32_t halftone : {host::kSampleScreening, host::kSampleDiffusion})
        for (const uint32_t bits : {1u, 2u})
          for (const bool packed : {false, true})
            for (const bool adjusted : {false, true}) {
              host::SampleConfiguration config;
              config.inkSet = inks;
              config.inputCode = input;
              config.halftone = halftone;
              config.bitsPerDot = bits;
              config.maxWidth = kWidth;
              config.packed = packed;
              host::ResourceStore store;
              const host::SampleFormats formats = host::AddSampleDriver(config, store);
              InstanceCase c;
              c.flags = ZAV_MODE_HALFTONE | ZAV_MODE_SLUT | (packed ? kFlagExactSize : 0);
              c.input = formats.input;
              c.output = formats.output;
              c.resources = ResourcesOf(store);
              if (adjusted) Adjust(c, host::SampleInkOrder(inks), bits + halftone);
              c.script = PageScript(kWidth, true);
              seeds.push_back({"inks" + std::to_string(inks) + "-in" + std::to_string(input) +
                                   "-ht" + std::to_string(halftone) + "-b" + std::to_string(bits) +
                                   (packed ? "-packed" : "") + (adjusted ? "-adjusted" : ""),
                               std::move(c)});
            }
  AddReachingSeeds(seeds);
  return seeds;
}

}  // namespace zav::fuzz

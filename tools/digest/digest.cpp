// digest: one line per configuration with a digest of what the engine made of it: the dots and
// dot counts of a halftoned page, the planes of a converted page and the S-LUT blob.
//
//   digest write DIR   writes the configurations (formats, adjustment record, record blocks and
//                      resources) from the sample driver into DIR, one file each
//   digest run DIR     creates an instance of every configuration in DIR and prints its digests
//
// Only `run` touches the engine, and only through zav.h, so one set of written files can be
// run by builds of any compiler, optimisation level, processor and operating system; their
// output must be equal byte for byte.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/callbacks.h"
#include "host/resource_store.h"
#include "zav.h"
#ifdef ZAV_DIGEST_WRITER
#include "host/sample_driver.h"
#endif

namespace {

constexpr uint32_t kFileMagic = 0x31474944;  // "DIG1"
constexpr int32_t kWidth = 160;
constexpr uint32_t kLines = 12;

struct Resource {
  uint32_t id;
  uint32_t kind;
  std::vector<uint8_t> bytes;
};

struct Configuration {
  InputFormat input{};
  OutputFormat output{};
  uint32_t modeBits = 0;
  bool hasRecord = false;
  ParameterRecord record{};  // the three block pointers are set from blocks when run
  std::array<std::vector<uint8_t>, 3> blocks;
  std::vector<Resource> resources;
};

// ---- The file of a configuration: little-endian words, as this program writes and reads it ----

class Writer {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Words(const void* data, size_t size) {  // a record of 32-bit words
    for (size_t at = 0; at < size; at += 4) {
      uint32_t v;
      std::memcpy(&v, static_cast<const uint8_t*>(data) + at, 4);
      U32(v);
    }
  }
  void Bytes(const std::vector<uint8_t>& b) {
    U32(static_cast<uint32_t>(b.size()));
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  std::vector<uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
  bool ok = true;
  uint32_t U32() {
    if (at_ + 4 > bytes_.size()) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{bytes_[at_ + i]} << (8 * i);
    at_ += 4;
    return v;
  }
  void Words(void* data, size_t size) {
    for (size_t at = 0; at < size; at += 4) {
      const uint32_t v = U32();
      std::memcpy(static_cast<uint8_t*>(data) + at, &v, 4);
    }
  }
  std::vector<uint8_t> Bytes() {
    const uint32_t n = U32();
    if (!ok || n > bytes_.size() - at_) return ok = false, std::vector<uint8_t>{};
    std::vector<uint8_t> b(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                           bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return b;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// The whole record goes into the file as 37 words; its three pointers are written as zeros.
ParameterRecord WithoutBlocks(ParameterRecord record) {
  record.densityBlock = record.inkCurveBlock = record.directInkBlock = nullptr;
  return record;
}

std::vector<uint8_t> Encode(const Configuration& c) {
  Writer w;
  w.U32(kFileMagic);
  w.Words(&c.input, sizeof c.input);
  w.Words(&c.output, sizeof c.output);
  w.U32(c.modeBits);
  w.U32(c.hasRecord);
  const ParameterRecord record = WithoutBlocks(c.record);
  w.Words(&record, sizeof record);
  for (const auto& block : c.blocks) w.Bytes(block);
  w.U32(static_cast<uint32_t>(c.resources.size()));
  for (const Resource& r : c.resources) {
    w.U32(r.id);
    w.U32(r.kind);
    w.Bytes(r.bytes);
  }
  return w.bytes;
}

bool Decode(std::vector<uint8_t> bytes, Configuration& c) {
  Reader r(std::move(bytes));
  if (r.U32() != kFileMagic) return false;
  r.Words(&c.input, sizeof c.input);
  r.Words(&c.output, sizeof c.output);
  c.modeBits = r.U32();
  c.hasRecord = r.U32() != 0;
  r.Words(&c.record, sizeof c.record);
  c.record = WithoutBlocks(c.record);
  for (auto& block : c.blocks) block = r.Bytes();
  const uint32_t count = r.U32();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    Resource resource;
    resource.id = r.U32();
    resource.kind = r.U32();
    resource.bytes = r.Bytes();
    c.resources.push_back(std::move(resource));
  }
  return r.ok;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Running a configuration ------------------------------------------------------------------

// 64-bit FNV-1a.
struct Digest {
  uint64_t h = 0xcbf29ce484222325u;
  void Add(const void* data, uint64_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint64_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3u;
  }
  void Add32(uint32_t v) { Add(&v, sizeof v); }
};

uint32_t Channels(const InputFormat& input) {
  if (input.inputCode == ZAV_INPUT_THREE_CHANNEL) return 3;
  if (input.inputCode == ZAV_INPUT_FOUR_CHANNEL) return 4;
  return input.inputCode >= ZAV_INPUT_PLANES_FIRST ? input.inputCode - 100 : 1;
}

// Line y of the test page: every channel a different ramp, with hard edges of paper and ink.
std::vector<uint8_t> PageLine(const InputFormat& input, uint32_t y) {
  std::vector<uint8_t> line(size_t{input.maxWidth} * input.pixelStride, 0);
  const uint32_t channels = Channels(input);
  for (uint32_t x = 0; x < input.maxWidth; ++x) {
    for (uint32_t c = 0; c < channels; ++c) {
      uint32_t v = (x * (c + 1) * 7 + y * 13 + c * 50) % 256;
      if (x % 40 < 4) v = 0;
      if (x % 40 >= 36) v = 255;
      line[size_t{x} * input.pixelStride + c] = static_cast<uint8_t>(v);
    }
  }
  return line;
}

std::vector<const void*> Rows(const InputFormat& input, const std::vector<uint8_t>& line) {
  std::vector<const void*> rows;
  for (uint32_t c = 0; c < Channels(input); ++c) rows.push_back(line.data() + c);
  return rows;
}

// "dots", "counts", "planes" and "slut" digests, or the code of the first call that failed.
std::string Run(Configuration& c) {
  zav::host::ResourceStore store;
  for (Resource& r : c.resources) store.Add(r.id, r.kind, r.bytes);
  const ClientCallbacks callbacks = store.Callbacks();
  ParameterRecord record = c.record;
  record.densityBlock = c.blocks[0].empty() ? nullptr : c.blocks[0].data();
  record.inkCurveBlock = c.blocks[1].empty() ? nullptr : c.blocks[1].data();
  record.directInkBlock = c.blocks[2].empty() ? nullptr : c.blocks[2].data();
  EngineInstance* instance = nullptr;
  const uint32_t created = ZAV_CreateInstance(
      &instance, &c.input, &c.output, c.hasRecord ? &record : nullptr, &callbacks, c.modeBits);
  if (created != 0) {
    ZAV_DeleteInstance(instance);
    return "create " + std::to_string(created);
  }
  char text[160];
  Digest dots, counts, planes, slut;
  uint8_t order[12];
  const uint32_t inks = ZAV_GetOutputColorOrder(instance, order);
  dots.Add(order, inks);
  uint32_t rowBytes[12];
  std::string failed;
  if (ZAV_GetOutputBufferSize(instance, rowBytes) != 0 || ZAV_StartPage(instance, nullptr) != 0) {
    failed = "page";
  }
  for (uint32_t y = 0; y < kLines && failed.empty(); ++y) {
    const std::vector<uint8_t> line = PageLine(c.input, y);
    const std::vector<const void*> rows = Rows(c.input, line);
    // Two layers of every plane: a line on a switching position may print twice.
    std::vector<std::vector<uint8_t>> out(2 * 12, std::vector<uint8_t>(rowBytes[0], 0));
    std::vector<uint8_t*> outRows;
    for (auto& row : out) outRows.push_back(row.data());
    uint32_t anyDot = 0;
    if (ZAV_Halftone(instance, outRows.data(), &anyDot, rows.data(), nullptr, kWidth, 0, 1,
                     static_cast<int32_t>(y)) != 0) {
      failed = "halftone";
      break;
    }
    dots.Add32(anyDot);
    for (const auto& row : out) dots.Add(row.data(), row.size());
  }
  uint64_t counted[36] = {};
  if (ZAV_GetDotCount64(instance, counted) == 0) counts.Add(counted, sizeof counted);
  for (uint32_t y = 0; y < kLines && failed.empty(); ++y) {
    const std::vector<uint8_t> line = PageLine(c.input, y + 100);
    const std::vector<const void*> rows = Rows(c.input, line);
    // Room for 16-bit samples at every position of the widest scaled line.
    std::vector<std::vector<uint8_t>> out(12,
                                          std::vector<uint8_t>(size_t{c.input.maxWidth} * 16, 0));
    std::vector<uint8_t*> outRows;
    for (auto& row : out) outRows.push_back(row.data());
    uint32_t start = 0, count = 0;
    const uint32_t code = ZAV_ConvertColor(instance, outRows.data(), &start, &count, rows.data(),
                                           nullptr, kWidth, 0, 1, static_cast<int32_t>(y));
    planes.Add32(code);
    planes.Add32(start);
    planes.Add32(count);
    for (const auto& row : out) planes.Add(row.data(), row.size());
  }
  uint64_t address = 0;
  uint32_t size = 0;
  if (ZAV_GetSlut(instance, &address, &size) == 0) {
    slut.Add(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
  }
  ZAV_EndPage(instance);
  ZAV_DeleteInstance(instance);
  if (!failed.empty()) return failed + " failed";
  std::snprintf(
      text, sizeof text, "dots %016llx counts %016llx planes %016llx slut %016llx (%u bytes)",
      static_cast<unsigned long long>(dots.h), static_cast<unsigned long long>(counts.h),
      static_cast<unsigned long long>(planes.h), static_cast<unsigned long long>(slut.h), size);
  return text;
}

int RunAll(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "digest: no configurations in %s\n", dir.string().c_str());
    return 1;
  }
  for (const auto& file : files) {
    Configuration c;
    if (!Decode(ReadFile(file), c)) {
      std::fprintf(stderr, "digest: %s is no configuration\n", file.string().c_str());
      return 1;
    }
    std::printf("%-40s %s\n", file.filename().string().c_str(), Run(c).c_str());
  }
  return 0;
}

#ifdef ZAV_DIGEST_WRITER
// Resources of the sample driver, read back through its store's own fetch entry.
std::vector<Resource> ResourcesOf(zav::host::ResourceStore& store) {
  std::vector<Resource> all;
  for (uint32_t id = 0; id < 4096; ++id) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
      if (!store.Has(id, kind)) continue;
      uint32_t size = 0;
      void* block = zav::host::ResourceStore::Fetch(&store, &size, id, kind);
      const auto* bytes = static_cast<const uint8_t*>(block);
      all.push_back({id, kind, std::vector<uint8_t>(bytes, bytes + size)});
      zav::host::ResourceStore::Release(&store, block);
    }
  }
  return all;
}

// The adjustments that work in floating point: the colour adjustment with its target gamma, the
// level adjustment's gamma, contrast and balance, per-plane values or the duty factor, and a
// density block.
void Adjust(Configuration& c, uint32_t variant) {
  c.hasRecord = true;
  ZAV_GetDefaultValue(&c.record);
  c.record.colourGamma = 160 + 30 * static_cast<int32_t>(variant);
  for (int i = 0; i < 6; ++i)
    c.record.colourAdjust[i] = (i * 13 + 7 * static_cast<int32_t>(variant)) % 61 - 30;
  c.record.levelAdjust[0] = 12 - static_cast<int32_t>(variant);
  c.record.levelAdjust[2] = 170 + 20 * static_cast<int32_t>(variant);
  c.record.levelAdjust[3] = -20;
  c.record.levelAdjust[4] = 15;
  c.record.levelAdjust[5] = 8;
  if (variant % 2 == 0) {
    for (int p = 0; p < 12; ++p) c.record.planeValues[p] = 700 + 90 * p;
  } else {
    // The duty-factor form: the key text, a factor, seven -1.
    std::memcpy(c.record.planeValues, "DUTY_FACTOR_MODE", 16);
    c.record.planeValues[4] = 3000 + 500 * static_cast<int32_t>(variant);
    for (int p = 5; p < 12; ++p) c.record.planeValues[p] = -1;
  }
  c.blocks[0] = {0x20, 0x04, 0x10, 0x30, 0x50, 0x70};
}

int WriteAll(const std::filesystem::path& dir) {
  using zav::host::SampleConfiguration;
  std::filesystem::create_directories(dir);
  uint32_t written = 0;
  for (const uint32_t inks : {zav::host::kSampleFourInks, zav::host::kSampleSixInks})
    for (const uint32_t input : {ZAV_INPUT_THREE_CHANNEL, ZAV_INPUT_FOUR_CHANNEL})
      for (const uint32_t halftone : {zav::host::kSampleScreening, zav::host::kSampleDiffusion})
        for (const uint32_t bits : {1u, 2u})
          for (uint32_t adjusted = 0; adjusted < 3; ++adjusted) {
            SampleConfiguration sample;
            sample.inkSet = inks;
            sample.inputCode = input;
            sample.halftone = halftone;
            sample.bitsPerDot = bits;
            sample.maxWidth = kWidth;
            sample.packed = (inks + bits + halftone) % 2 == 0;
            zav::host::ResourceStore store;
            const zav::host::SampleFormats formats = zav::host::AddSampleDriver(sample, store);
            Configuration c;
            c.input = formats.input;
            c.output = formats.output;
            c.modeBits = ZAV_MODE_HALFTONE | ZAV_MODE_SLUT;
            c.resources = ResourcesOf(store);
            if (adjusted) Adjust(c, adjusted + bits);
            const std::string name = "inks" + std::to_string(inks) + "-in" + std::to_string(input) +
                                     "-ht" + std::to_string(halftone) + "-bits" +
                                     std::to_string(bits) + "-adjust" + std::to_string(adjusted);
            const std::vector<uint8_t> bytes = Encode(c);
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            ++written;
          }
  std::printf("%u configurations\n", written);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "run") return RunAll(argv[2]);
#ifdef ZAV_DIGEST_WRITER
  if (mode == "write") return WriteAll(argv[2]);
#endif
  std::fprintf(stderr, "usage: digest run DIR | digest write DIR\n");
  return 2;
}

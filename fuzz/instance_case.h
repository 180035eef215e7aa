// One engine instance driven from a byte string: the creation records with their blocks, option
// word edits, the resources, then a script of page, band and query calls. The instance fuzzer runs
// arbitrary strings through it, the seed writer writes the strings of the sample driver's
// configurations, and the regression table replays what the fuzzer once found.
//
// Layout of a case (little-endian):
//   u8 flags (kFlag...), InputFormat (20 bytes), OutputFormat (44 bytes),
//   with kFlagRecord: the 148-byte record (its three pointer fields are ignored),
//   three blocks A, B, C: u16 length and bytes each (0: no block),
//   u8 edit count, edits {u8 word, u32 value},
//   u8 resource count, resources {u32 id, u8 kind, u32 length, bytes},
//   the script: commands (kCommand...) to the end.
// The runner acts as a careful host: it hands the engine buffers of the sizes the engine's own
// answers and the call's arguments ask for, and no more.
#pragma once

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "blobs/blob_records.h"
#include "core/options.h"
#include "engine/instance.h"
#include "engine/instance_build.h"
#include "host/callbacks.h"
#include "host/resource_store.h"
#include "zav.h"

namespace zav::fuzz {

enum CaseFlag : uint8_t {
  kFlagModeBits = 0x07,   // the creation mode bits
  kFlagRecord = 0x08,     // an adjustment record follows the formats
  kFlagExactSize = 0x10,  // every resource is served from a buffer of exactly its size
};

enum class Command : uint8_t {
  StartPage,  // positions list
  ResetPositions,
  Halftone,  // band arguments
  Convert,
  DotCounts,  // u8 exponent
  EndPage,
  ToneTables,  // u8 answer count (0xFF: unregister), u8 table seed
  Queries,     // colour orders, buffer sizes, both blobs
  kCount,
};

// The host's words of a case, as the seed writer and the tests build them.
struct ResourceEntry {
  uint32_t id;
  uint8_t kind;
  std::vector<uint8_t> bytes;
};

struct InstanceCase {
  uint8_t flags = ZAV_MODE_HALFTONE;
  InputFormat input{};
  OutputFormat output{};
  ParameterRecord record{};                    // used with kFlagRecord
  std::array<std::vector<uint8_t>, 3> blocks;  // A, B, C
  std::vector<std::pair<uint8_t, uint32_t>> edits;
  std::vector<ResourceEntry> resources;
  std::vector<uint8_t> script;
};

// What a run came to; the invariants are what every run must keep.
struct CaseOutcome {
  uint32_t createCode = 0;
  uint32_t bandsPrinted = 0;  // band calls that returned 0
  uint32_t bandsRefused = 0;
  uint64_t blocksLeft = 0;  // host blocks still live after deletion
  bool resourcesBalanced = true;
  bool KeptTheRules() const { return blocksLeft == 0 && resourcesBalanced; }
};

// ---- Writing ----------------------------------------------------------------------------------

class CaseWriter {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void I32(int32_t v) { Raw(&v, 4); }
  void Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> WriteCase(const InstanceCase& c) {
  CaseWriter w;
  w.U8(c.flags);
  w.Raw(&c.input, sizeof c.input);
  w.Raw(&c.output, sizeof c.output);
  if (c.flags & kFlagRecord) w.Raw(&c.record, sizeof c.record);
  for (const auto& block : c.blocks) {
    w.U16(static_cast<uint32_t>(block.size()));
    w.Raw(block.data(), block.size());
  }
  w.U8(static_cast<uint32_t>(c.edits.size()));
  for (const auto& [word, value] : c.edits) {
    w.U8(word);
    w.U32(value);
  }
  w.U8(static_cast<uint32_t>(c.resources.size()));
  for (const ResourceEntry& r : c.resources) {
    w.U32(r.id);
    w.U8(r.kind);
    w.U32(static_cast<uint32_t>(r.bytes.size()));
    w.Raw(r.bytes.data(), r.bytes.size());
  }
  w.Raw(c.script.data(), c.script.size());
  return w.Take();
}

// Script commands, for seeds and tests.
struct ScriptWriter {
  CaseWriter w;
  void StartPage(std::span<const int32_t> positions) { Positions(Command::StartPage, positions); }
  void ResetPositions(std::span<const int32_t> positions) {
    Positions(Command::ResetPositions, positions);
  }
  // colour: the seed of the band's samples; 0 paper, 1 full ink, others a pattern.
  void Band(Command command, int32_t width, int32_t x, uint32_t lines, int32_t firstLine,
            uint8_t colour, uint8_t rowFlags = 0) {
    w.U8(static_cast<uint32_t>(command));
    w.I32(width);
    w.I32(x);
    w.U8(lines);
    w.I32(firstLine);
    w.U8(colour);
    w.U8(rowFlags);
  }
  void DotCounts(uint8_t exponent) {
    w.U8(static_cast<uint32_t>(Command::DotCounts));
    w.U8(exponent);
  }
  void EndPage() { w.U8(static_cast<uint32_t>(Command::EndPage)); }
  void ToneTables(uint8_t answer, uint8_t seed) {
    w.U8(static_cast<uint32_t>(Command::ToneTables));
    w.U8(answer);
    w.U8(seed);
  }
  void Queries() { w.U8(static_cast<uint32_t>(Command::Queries)); }

 private:
  void Positions(Command command, std::span<const int32_t> positions) {
    w.U8(static_cast<uint32_t>(command));
    w.U8(static_cast<uint32_t>(positions.size()));
    for (const int32_t p : positions) w.I32(p);
  }
};

// Row flags of a band command.
enum RowFlag : uint8_t {
  kRowNullAnyDot = 1,    // no any-dot flag
  kRowNoAttributes = 2,  // null attribute rows
  kRowSomeNullRows = 4,  // every third output row null
};
inline constexpr uint8_t kNullPositions = 0xFF;  // a positions count: pass a null list
inline constexpr uint8_t kUnregister = 0xFF;     // a tone-table answer: unregister the callback

// ---- Reading and running ----------------------------------------------------------------------

class CaseReader {
 public:
  explicit CaseReader(std::span<const uint8_t> data) : data_(data) {}
  bool More() const { return at_ < data_.size(); }
  void Raw(void* out, size_t size) {
    memset(out, 0, size);
    const size_t n = std::min(size, data_.size() - at_);
    if (n) memcpy(out, data_.data() + at_, n);
    at_ += n;
  }
  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  std::vector<uint8_t> Bytes(size_t size) {
    const size_t n = std::min(size, data_.size() - at_);
    std::vector<uint8_t> out(data_.begin() + static_cast<ptrdiff_t>(at_),
                             data_.begin() + static_cast<ptrdiff_t>(at_ + n));
    at_ += n;
    return out;
  }

 private:
  template <class T>
  T Read() {
    T v;
    Raw(&v, sizeof v);
    return v;
  }
  std::span<const uint8_t> data_;
  size_t at_ = 0;
};

// A record block stands for as many bytes as its own first bytes say; a host keeps them all. The
// block is padded with zeros to that length (kept below a mebibyte).
inline std::vector<uint8_t> WholeBlock(int which, std::vector<uint8_t> block) {
  if (block.empty()) return block;
  auto at = [&](size_t i) -> uint64_t { return i < block.size() ? block[i] : 0; };
  uint64_t length = block.size();
  if (which == 0) {
    length = block[0] == 0x20 ? 2 + at(1) : block[0] == 0x30 ? 3 + (at(1) | at(2) << 8) : 1;
  } else if (which == 1) {
    length = std::max<uint64_t>(4, at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24);
  } else {
    length = 4 + at(0) * (at(2) | at(3) << 8);
  }
  if (length > (1u << 20)) {
    if (which != 1) return {};  // no host holds that much: leave the block out
    // The curve block says its own length: let it say what is there.
    block.resize(std::max<size_t>(block.size(), 4));
    length = block.size();
    for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(length >> (8 * i));
  }
  block.resize(length, 0);
  return block;
}

// Words that carry addresses of host memory, and the sizes that go with them: a host that sets
// them vouches for the memory, so arbitrary values stand for no host at all.
constexpr bool HostAddressWord(uint32_t word) {
  const uint32_t fillAddresses = static_cast<uint32_t>(OptionWord::FillOtherFactors);
  const uint32_t byteTables = static_cast<uint32_t>(OptionWord::ByteTableSize);
  return (word >= fillAddresses && word < fillAddresses + 4) ||
         (word >= byteTables && word < byteTables + kModeRows * kByteTableRowWords);
}

// Channel pointers a line of the input format needs.
inline uint32_t InputChannels(const InputFormat& input) {
  if (input.inputCode == ZAV_INPUT_THREE_CHANNEL) return 3;
  if (input.inputCode == ZAV_INPUT_FOUR_CHANNEL) return 4;
  if (input.inputCode == ZAV_INPUT_ONE_PLANE) return 1;
  if (input.inputCode >= ZAV_INPUT_PLANES_FIRST && input.inputCode <= ZAV_INPUT_PLANES_LAST) {
    return input.inputCode - 100;
  }
  return 12;
}

// Tone tables the host hands back: a seed picks their shape.
struct ToneHost {
  std::array<std::array<uint32_t, 256>, 4> tables{};
  uint32_t answer = 0;  // the pair count the host reports
  uint8_t seed = 0;
  uint32_t calls = 0;

  void Fill(uint8_t newSeed) {
    seed = newSeed;
    uint32_t state = newSeed * 2654435761u + 1;
    for (auto& table : tables) {
      for (uint32_t v = 0; v < 256; ++v) {
        state = state * 69069u + 1;
        switch (newSeed & 3) {
          case 0:
            table[v] = v * 4096 / 255;
            break;  // identity
          case 1:
            table[v] = 4096 - v * 4096 / 255;
            break;  // inverted
          case 2:
            table[v] = state >> 19;
            break;  // any value up to 8191
          default:
            table[v] = state;
            break;  // any value at all
        }
      }
    }
  }
  static uint32_t Answer(void* context, DvmRequest* request) {
    auto* host = static_cast<ToneHost*>(context);
    ++host->calls;
    if (!request) return 1;
    const uint32_t asked = std::min<uint32_t>(request->pairCount, 24);
    for (uint32_t j = 0; j < asked && request->tables; ++j) {
      const bool missing = (host->seed & 0x40) && j % 3 == 2;
      request->tables[j] = missing ? nullptr : host->tables[j % host->tables.size()].data();
    }
    request->pairCount = host->answer;
    return (host->seed & 0x80) ? 1 : 0;
  }
};

// A host buffer that the engine may fill; the host reads it all afterwards.
inline uint32_t Touch(const uint8_t* data, uint64_t size) {
  uint32_t sum = 0;
  for (uint64_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

class CaseRunner {
 public:
  static constexpr uint32_t kMaxCommands = 48;
  static constexpr uint64_t kMaxBandBytes = uint64_t{4} << 20;  // a host would not go past this

  explicit CaseRunner(std::span<const uint8_t> data) : in_(data) {}

  CaseOutcome Run() {
    const uint8_t flags = in_.U8();
    InputFormat input;
    OutputFormat output;
    in_.Raw(&input, sizeof input);
    in_.Raw(&output, sizeof output);
    ParameterRecord record;
    ZAV_GetDefaultValue(&record);
    if (flags & kFlagRecord) in_.Raw(&record, sizeof record);
    std::array<std::vector<uint8_t>, 3> blocks;
    for (int b = 0; b < 3; ++b) blocks[b] = WholeBlock(b, in_.Bytes(in_.U16()));
    record.densityBlock = blocks[0].empty() ? nullptr : blocks[0].data();
    record.inkCurveBlock = blocks[1].empty() ? nullptr : blocks[1].data();
    record.directInkBlock = blocks[2].empty() ? nullptr : blocks[2].data();
    const uint8_t editCount = in_.U8();
    std::vector<std::pair<uint8_t, uint32_t>> edits;
    for (uint8_t i = 0; i < editCount && in_.More(); ++i) {
      const uint8_t word = in_.U8();
      edits.emplace_back(word, in_.U32());
    }
    host::ResourceStore store;
    store.ServeExactSize((flags & kFlagExactSize) != 0);
    const uint8_t resourceCount = in_.U8();
    for (uint8_t i = 0; i < resourceCount && in_.More(); ++i) {
      const uint32_t id = in_.U32();
      const uint8_t kind = in_.U8();
      store.Add(id, kind, in_.Bytes(in_.U32()));
    }
    input_ = input;

    host::ResetMemoryLedger();
    const uint64_t blocksBefore = host::Ledger().liveBlocks;
    const ClientCallbacks callbacks = store.Callbacks();
    EngineInstance* instance = nullptr;
    CaseOutcome outcome;
    outcome.createCode = Create(&instance, input, output, record, callbacks, flags, edits);
    // Blocks of the record are the host's and may go now: the engine copied them.
    for (auto& block : blocks) std::fill(block.begin(), block.end(), 0xA5);
    if (instance) {
      Script(instance, outcome);
      ZAV_DeleteInstance(instance);
    }
    outcome.blocksLeft = host::Ledger().liveBlocks - blocksBefore;
    outcome.resourcesBalanced = store.Balanced();
    return outcome;
  }

 private:
  // Creation through its two steps, with the option words edited between them as a driver's
  // private build would.
  static uint32_t Create(EngineInstance** out, const InputFormat& input, const OutputFormat& output,
                         const ParameterRecord& record, const ClientCallbacks& callbacks,
                         uint8_t flags, const std::vector<std::pair<uint8_t, uint32_t>>& edits) {
    const uint32_t modeBits = flags & kFlagModeBits;
    if (edits.empty()) {
      return ZAV_CreateInstance(out, &input, &output, &record, &callbacks, modeBits);
    }
    if (AllocateInstance(out, &input, &output, &record, &callbacks, modeBits) != 0) {
      return ZAV_CREATE_REFUSED;
    }
    for (const auto& [word, value] : edits) {
      if (word < kOptionWordCount && !HostAddressWord(word)) (*out)->options.words[word] = value;
    }
    if (BuildInstanceObjects(*out) != 0) return ZAV_CREATE_BUILD_FAILED;
    (*out)->flags |= kCreated;
    return 0;
  }

  void Script(EngineInstance* instance, CaseOutcome& outcome) {
    for (uint32_t n = 0; n < kMaxCommands && in_.More(); ++n) {
      const auto command = static_cast<Command>(in_.U8() % static_cast<uint8_t>(Command::kCount));
      switch (command) {
        case Command::StartPage:
        case Command::ResetPositions: {
          const uint8_t count = in_.U8();
          std::vector<int32_t> list{count};
          for (uint8_t i = 0; i < count && count != kNullPositions; ++i) list.push_back(in_.I32());
          const int32_t* positions = count == kNullPositions ? nullptr : list.data();
          if (command == Command::StartPage) {
            ZAV_StartPage(instance, positions);
          } else {
            ZAV_ResetSwitchingPos(instance, positions);
          }
          break;
        }
        case Command::Halftone:
        case Command::Convert:
          (Band(instance, command == Command::Halftone) == 0 ? outcome.bandsPrinted
                                                             : outcome.bandsRefused)++;
          break;
        case Command::DotCounts: {
          uint32_t counts[36];
          uint64_t counts64[36];
          ZAV_GetDotCount(instance, counts, in_.U8());
          ZAV_GetDotCount64(instance, counts64);
          break;
        }
        case Command::EndPage:
          ZAV_EndPage(instance);
          break;
        case Command::ToneTables: {
          const uint8_t answer = in_.U8();
          tones_.Fill(in_.U8());
          tones_.answer = answer % 32;
          const DvmCallback callback{&ToneHost::Answer, &tones_};
          ZAV_SetDVMFunc(instance, answer == kUnregister ? nullptr : &callback);
          break;
        }
        case Command::Queries:
          Queries(instance);
          break;
        case Command::kCount:
          break;
      }
    }
  }

  static void Queries(EngineInstance* instance) {
    uint8_t order[12];
    uint32_t sizes[12];
    ZAV_GetOutputColorOrder(instance, order);
    ZAV_GetOutputBufferSize(instance, sizes);
    uint64_t address = 0;
    uint32_t size = 0;
    if (ZAV_GetSlut(instance, &address, &size) == 0 && address) {
      Touch(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)), size);
    }
    if (const HalftoneParameterBlob* blob = instance->halftoneBlob) {
      if (blob->header) Touch(reinterpret_cast<const uint8_t*>(blob->header), 600);
      if (blob->inkMap) Touch(reinterpret_cast<const uint8_t*>(blob->inkMap), 80);
    }
  }

  // One band call with the host's buffers sized from its own arguments.
  uint32_t Band(EngineInstance* instance, bool halftone) {
    const int32_t width = in_.I32();
    const int32_t x = in_.I32();
    const uint8_t lines = in_.U8();
    const int32_t firstLine = in_.I32();
    const uint8_t colour = in_.U8();
    const uint8_t rowFlags = in_.U8();

    const uint32_t channels = InputChannels(input_);
    const uint64_t sampleBytes = input_.bytesPerSample == 1 ? 1 : 2;
    const uint64_t stride = std::max<uint32_t>(input_.pixelStride, 1);
    const uint64_t pixels =
        static_cast<uint64_t>(std::clamp<int64_t>(int64_t{x} + int64_t{width}, 0, INT32_MAX));
    const uint64_t lineBytes = (pixels * stride + channels) * sampleBytes;
    const uint64_t attributeBytes = pixels * std::max<uint32_t>(input_.attributeStride, 1) + 1;
    const uint32_t rowsGiven = std::clamp<uint32_t>(lines, 1, 2);
    if (lineBytes * rowsGiven > kMaxBandBytes || attributeBytes > kMaxBandBytes) return 1;

    std::vector<std::vector<uint8_t>> samples(rowsGiven, std::vector<uint8_t>(lineBytes));
    uint32_t state = colour * 2246822519u + 7;
    for (auto& line : samples) {
      for (uint8_t& b : line) {
        state = state * 69069u + 62003u;
        b = colour == 0   ? 0xFF * (input_.inputCode == ZAV_INPUT_THREE_CHANNEL)
            : colour == 1 ? 0xFF * (input_.inputCode != ZAV_INPUT_THREE_CHANNEL)
                          : static_cast<uint8_t>(state >> 24);
      }
    }
    std::vector<const void*> rows;
    for (uint32_t l = 0; l < rowsGiven; ++l) {
      for (uint32_t c = 0; c < channels; ++c) rows.push_back(samples[l].data() + c * sampleBytes);
    }
    std::vector<std::vector<uint8_t>> attributes(rowsGiven, std::vector<uint8_t>(attributeBytes));
    for (auto& line : attributes) {
      for (uint8_t& b : line) b = static_cast<uint8_t>((state = state * 69069u + 1) >> 24);
    }
    std::vector<const uint8_t*> attributeRows;
    for (const auto& line : attributes) attributeRows.push_back(line.data());
    const uint8_t* const* attributePointers =
        (rowFlags & kRowNoAttributes) ? nullptr : attributeRows.data();

    // Output rows: halftoned, two layers of every line and plane at the engine's row size;
    // converted, every line and plane with room for eight 16-bit samples a pixel.
    uint64_t rowBytes = 0;
    uint32_t rowCount = 0;
    if (halftone) {
      uint32_t sizes[12] = {};
      if (ZAV_GetOutputBufferSize(instance, sizes) == 0) rowBytes = sizes[0];
      rowCount = 2 * rowsGiven * kMaxPlanes;
    } else {
      rowBytes = pixels * 16;
      rowCount = rowsGiven * kMaxPlanes;
    }
    if (rowBytes * rowCount > kMaxBandBytes * 4) return 1;
    std::vector<std::vector<uint8_t>> out(rowCount, std::vector<uint8_t>(rowBytes));
    std::vector<uint8_t*> outRows;
    for (uint32_t r = 0; r < rowCount; ++r) {
      const bool skip = (rowFlags & kRowSomeNullRows) && r % 3 == 2;
      outRows.push_back(skip || rowBytes == 0 ? nullptr : out[r].data());
    }
    uint32_t code;
    if (halftone) {
      uint32_t anyDot = 0;
      code = ZAV_Halftone(instance, outRows.data(), (rowFlags & kRowNullAnyDot) ? nullptr : &anyDot,
                          rows.data(), attributePointers, width, x, lines, firstLine);
    } else {
      uint32_t start = 0, count = 0;
      code = ZAV_ConvertColor(instance, outRows.data(), &start, &count, rows.data(),
                              attributePointers, width, x, lines, firstLine);
    }
    for (const auto& row : out) Touch(row.data(), row.size());
    return code;
  }

  CaseReader in_;
  InputFormat input_{};
  ToneHost tones_;
};

inline CaseOutcome RunCase(std::span<const uint8_t> data) { return CaseRunner(data).Run(); }

}  // namespace zav::fuzz

// The packer: writes packed parameter blocks that the engine unpacks when it fetches them.
//
// A packed block is a 16-byte header (seven signature bytes, a variant byte, the packed length and
// the unpacked length) followed by an LZ77 stream whose literals and copies are coded with one
// adaptive prefix code; the packer keeps exactly the model that the engine's decoder keeps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zav::host {

enum class PackVariant : uint8_t {
  Plain = 0xB9,
  // A colour table whose grid is stored plane by plane; the engine re-orders it entry by entry
  // after unpacking. PackBlock stores the bytes it is given: use ColourTableToPlaneMajor first.
  PlaneMajorColourTable = 0xBA,
};

inline constexpr uint8_t kPackedSignature[7] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C};
inline constexpr uint32_t kPackedHeaderSize = 16;

struct PackOptions {
  bool copies = true;  // false: every byte is a literal
};

// What the model went through while coding a stream.
struct PackStats {
  uint32_t literals = 0;
  uint32_t copies = 0;
  uint32_t rebuilds = 0;         // code rebuilds after the first
  uint32_t limitedRebuilds = 0;  // rebuilds whose code had to be cut down to 12 bits
};

// The coded stream alone: u32 byte count, then the bit stream.
std::vector<uint8_t> CompressStream(std::span<const uint8_t> data, const PackOptions& options = {},
                                    PackStats* stats = nullptr);

// A whole packed block. The packed length counts the bytes from offset 12 to the end.
std::vector<uint8_t> PackBlock(std::span<const uint8_t> data,
                               PackVariant variant = PackVariant::Plain,
                               const PackOptions& options = {}, PackStats* stats = nullptr);

// The grid of a colour table (old or chunked layout, as the engine locates it) turned from entry
// order (n outputs per entry) into plane order (all entries of output 0, then of output 1, ...).
// The table comes back unchanged when no grid is found.
std::vector<uint8_t> ColourTableToPlaneMajor(std::vector<uint8_t> table);

}  // namespace zav::host

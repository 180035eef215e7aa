// Writer of dot-separation sources (kind 2) from a readable description: per ink channel its dot
// sizes, the amount of every size at every input level, and the two channel values.
//
// The written resource holds, after its 18-byte header, one chain per channel (mark, table header
// with the amounts, shape record, value pair) and then the section list that points at them.
// WrittenDotSeparation tells where each part landed, so tests can damage it byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zav::host {

inline constexpr uint8_t kDotSeparationSignature[4] = {0xFB, 0x69, 0xF7, 0xDC};

struct DotChannelDescription {
  uint8_t inkId = 0;
  uint16_t fullScale = 4080;
  uint8_t stride = 2;                          // bytes from one amount to the next, at least 2
  std::vector<int16_t> sizeIds;                // stored times 10
  std::vector<int16_t> storedSizeIds;          // when not empty, stored as they stand instead
  std::vector<std::vector<uint16_t>> amounts;  // [size][level], in sixteenths of a level
  uint16_t valueA = 0;
  uint16_t valueB = 0;
};

// A section written as it stands: {kind, entry count, entry size, entries}.
struct DotSectionDescription {
  uint8_t kind = 4;
  uint8_t entrySize = 4;
  std::vector<uint8_t> entries;  // entry count x entry size bytes
};

struct DotSeparationDescription {
  uint32_t version = 5;
  uint16_t levels = 256;  // of every amount table
  std::vector<DotChannelDescription> channels;
  std::vector<DotSectionDescription> leadingSections;   // written before the four standard sections
  std::vector<DotSectionDescription> trailingSections;  // and after them
};

struct WrittenDotChannel {
  uint32_t mark;         // X
  uint32_t tableHeader;  // Y; the amounts start 6 bytes later
  uint32_t shape;        // Z
  uint32_t valuePair;    // W
};

struct WrittenDotSeparation {
  std::vector<uint8_t> bytes;
  uint32_t sectionList;  // D
  std::vector<WrittenDotChannel> channels;
};

WrittenDotSeparation WriteDotSeparationLayout(const DotSeparationDescription& description);
std::vector<uint8_t> WriteDotSeparation(const DotSeparationDescription& description);

// A channel whose `sizes` dot sizes (ids 1, 2, 4, ...) share every level evenly; level L sums to
// L x 16 sixteenths, at most 4080.
DotChannelDescription SimpleDotChannel(uint8_t inkId, size_t sizes, uint16_t levels = 256);

}  // namespace zav::host

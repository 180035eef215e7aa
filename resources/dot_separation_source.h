// The dot-separation source (kind 2): per ink, a table that splits every input level into the
// amounts of the ink's dot sizes. The resource is a list of sections of fixed-size entries; a
// channel entry leads through a table header to a shape record (stride, full scale, dot sizes) and
// a value pair, and the table header holds the amounts.
//
// The reader follows every channel's chain at load and checks it against the resource's size, so
// the amount table of a loaded channel holds sizeCount x levels amounts.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

enum class DotSeparationError : uint32_t {
  Signature = 4551,  // also a resource too short for its header
  Version = 4552,
  ChannelMark = 4553,    // a channel entry not marked by 255
  SizeCount = 4554,      // dot-size counts differ or exceed 6
  NoTableHeader = 4555,  // also a table header or amount table that leaves the resource
  NoShapeRecord = 4556,  // also a shape record that leaves the resource
  NoValuePair = 4557,    // also a value pair that leaves the resource
};

inline constexpr int kMaxDotChannels = 12;
inline constexpr int kMaxDotSizes = 6;

struct DotChannelRecord {
  const uint8_t* table;  // the amount table; null for channels beyond the count
  uint32_t fullScale;
  uint32_t stride;                // bytes from one amount to the next
  uint32_t levels;                // input levels of the table
  uint32_t sizeCount;             // 0 to 6
  int32_t sizeIds[kMaxDotSizes];  // 0 beyond the count
  uint32_t valueA;
  uint32_t valueB;
};

struct DotSeparationSource {
  uint32_t channelCount;            // 1 to 12
  int32_t inkIds[kMaxDotChannels];  // -1 beyond the count
  DotChannelRecord channels[kMaxDotChannels];
};

// Reads the resource into a new source of the pool, or null with the cause recorded where it has
// a code. The channel records point into the resource's bytes, which must outlive them.
DotSeparationSource* ReadDotSeparationSource(Bytes resource, ZAV_CompareFn compareBytes,
                                             MemoryPool* pool);

// Value A or B of the first channel of the ink; -1 for a null source or an ink without a channel.
int32_t GetChannelValueA(const DotSeparationSource* source, int32_t inkId);
int32_t GetChannelValueB(const DotSeparationSource* source, int32_t inkId);

// The amount of dot size `size` at input level `level`, in sixteenths of a level; 0 outside the
// table.
uint32_t DotAmount(const DotChannelRecord& channel, uint32_t size, uint32_t level);

}  // namespace zav

#include "resources/dot_separation_source.h"

#include "core/last_error.h"

namespace zav {
namespace {

constexpr uint8_t kSignature[4] = {0xFB, 0x69, 0xF7, 0xDC};
constexpr uint64_t kSignatureOffset = 4;
constexpr uint64_t kVersionOffset = 8;
constexpr uint64_t kSectionListOffset = 12;
constexpr uint64_t kLevelCountOffset = 16;
constexpr uint64_t kHeaderSize = 18;
constexpr uint32_t kVersion = 5;

constexpr uint64_t kSectionHeaderSize = 3;
enum SectionKind : uint32_t { Channels = 0, Shapes = 1, ValuePairs = 2, TableHeaders = 3 };
constexpr uint32_t kSectionKinds = 6;  // kinds 4 and 5 are skipped

// The links of a channel's chain, as byte offsets from the start of each record.
enum ChannelEntryField : uint64_t { EntryInkId = 0, EntryMarkOffset = 1, kChannelEntrySize = 5 };
enum MarkField : uint64_t { MarkHeaderIndex = 0, MarkByte = 1, kMarkSize = 2 };
enum TableHeaderField : uint64_t {
  HeaderShapeIndex = 2,
  HeaderSizeCount = 3,
  HeaderPairIndex = 4,
  kTableHeaderSize = 6,
};
enum ShapeField : uint64_t {
  ShapeStride = 0,
  ShapeFullScale = 1,
  ShapeSizeCount = 3,
  kShapeHeaderSize = 4
};
enum PairField : uint64_t { PairValueA = 1, PairValueB = 3, kValuePairSize = 5 };
constexpr uint8_t kChannelMark = 255;
constexpr uint64_t kSizeEntrySize = 6;  // {i16 size id x 10, four bytes not read}
constexpr uint64_t kAmountSize = 2;

// Records the cause and refuses the channel.
bool Reject(DotSeparationError code) {
  RecordError(CodeOf(code));
  return false;
}

// A section's entries; absent when no section of its kind was seen.
struct Section {
  Bytes entries;  // from the first entry to the resource's end
  uint32_t count = 0;
  uint32_t entrySize = 0;

  Bytes Entry(uint32_t i) const { return entries.From(uint64_t{entrySize} * i); }
};

// The offset in the first four bytes of entry i; 0 when the section is missing, i is not below its
// count or the four bytes leave the resource.
uint32_t GetSectionEntryOffset(const Section& section, uint32_t i) {
  if (!section.entries || i >= section.count) return 0;
  return section.Entry(i).U32(0);
}

// Remembers, for each kind, the last section of that kind. The walk is bounded by the count byte
// and every section must lie inside the resource.
bool ParseDotSeparationDirectory(Section (&sections)[kSectionKinds], Bytes resource) {
  const uint32_t listAt = resource.U32(kSectionListOffset);
  if (!resource.Holds(listAt, 1)) return false;
  const uint32_t sectionCount = resource.U8(listAt);
  uint64_t at = uint64_t{listAt} + 1;
  for (uint32_t s = 0; s < sectionCount; ++s) {
    const Bytes header = resource.Slice(at, kSectionHeaderSize);
    if (!header) return false;
    const uint32_t kind = header.U8(0);
    const uint32_t count = header.U8(1);
    const uint32_t entrySize = header.U8(2);
    const uint64_t length = uint64_t{count} * entrySize;
    if (kind >= kSectionKinds || !resource.Holds(at + kSectionHeaderSize, length)) return false;
    sections[kind] = {resource.From(at + kSectionHeaderSize), count, entrySize};
    at += kSectionHeaderSize + length;
  }
  const Section& channels = sections[Channels];
  return channels.entries && channels.count >= 1 && channels.count <= kMaxDotChannels;
}

// Follows one channel's chain: X (mark), table header Y, shape record Z, value pair W, amounts.
bool ParseDotSeparationChannel(DotChannelRecord& channel, Bytes resource, uint32_t x,
                               const Section (&sections)[kSectionKinds]) {
  const Bytes mark = resource.Slice(x, kMarkSize);
  if (!mark || mark.U8(MarkByte) != kChannelMark) return Reject(DotSeparationError::ChannelMark);

  const uint32_t y = GetSectionEntryOffset(sections[TableHeaders], mark.U8(MarkHeaderIndex));
  const Bytes header = resource.Slice(y, kTableHeaderSize);
  if (y == 0 || !header) return Reject(DotSeparationError::NoTableHeader);
  channel.table = resource.data() + y + kTableHeaderSize;

  const uint32_t z = GetSectionEntryOffset(sections[Shapes], header.U8(HeaderShapeIndex));
  const Bytes shape = resource.Slice(z, kShapeHeaderSize);
  if (z == 0 || !shape) return Reject(DotSeparationError::NoShapeRecord);
  channel.stride = shape.U8(ShapeStride);
  channel.fullScale = shape.U16(ShapeFullScale);
  channel.sizeCount = shape.U8(ShapeSizeCount);
  if (channel.sizeCount != header.U8(HeaderSizeCount) || channel.sizeCount > kMaxDotSizes) {
    return Reject(DotSeparationError::SizeCount);
  }
  const Bytes sizes =
      resource.Slice(uint64_t{z} + kShapeHeaderSize, kSizeEntrySize * channel.sizeCount);
  if (!sizes) return Reject(DotSeparationError::NoShapeRecord);
  for (uint32_t j = 0; j < channel.sizeCount; ++j) {
    channel.sizeIds[j] = sizes.I16(kSizeEntrySize * j) / 10;  // truncates toward zero
  }

  const uint32_t w = GetSectionEntryOffset(sections[ValuePairs], header.U8(HeaderPairIndex));
  const Bytes pair = resource.Slice(w, kValuePairSize);
  if (w == 0 || !pair) return Reject(DotSeparationError::NoValuePair);
  channel.valueA = pair.U16(PairValueA);
  channel.valueB = pair.U16(PairValueB);

  // The last amount of the table, size count - 1 at level levels - 1, must lie inside.
  channel.levels = resource.U16(kLevelCountOffset);
  const uint64_t amounts = uint64_t{channel.levels} * channel.sizeCount;
  if (amounts > 0 && !resource.Holds(uint64_t{y} + kTableHeaderSize,
                                     (amounts - 1) * channel.stride + kAmountSize)) {
    return Reject(DotSeparationError::NoTableHeader);
  }
  return true;
}

int32_t ChannelValue(const DotSeparationSource* source, int32_t inkId, bool second) {
  if (!source) return -1;
  for (uint32_t i = 0; i < source->channelCount && i < kMaxDotChannels; ++i) {
    if (source->inkIds[i] != inkId) continue;
    const DotChannelRecord& channel = source->channels[i];
    return static_cast<int32_t>(second ? channel.valueB : channel.valueA);
  }
  return -1;
}

}  // namespace

DotSeparationSource* ReadDotSeparationSource(Bytes resource, ZAV_CompareFn compareBytes,
                                             MemoryPool* pool) {
  const Bytes signature = resource.Slice(kSignatureOffset, sizeof kSignature);
  if (!signature || compareBytes(signature.data(), kSignature, sizeof kSignature) != 0) {
    return Fail(DotSeparationError::Signature);
  }
  DotSeparationSource* source = New<DotSeparationSource>(pool);
  if (!source) return nullptr;
  if (!resource.Holds(0, kHeaderSize) || resource.U32(kVersionOffset) != kVersion) {
    return Fail(DotSeparationError::Version);
  }

  Section sections[kSectionKinds];
  if (!ParseDotSeparationDirectory(sections, resource)) return nullptr;
  const Section& channels = sections[Channels];
  for (uint32_t i = 0; i < channels.count; ++i) {
    const Bytes entry = channels.Entry(i).Slice(0, kChannelEntrySize);
    if (!entry) return nullptr;
    source->inkIds[i] = entry.U8(EntryInkId);
    const uint32_t x = entry.U32(EntryMarkOffset);
    if (x == 0) return nullptr;
    if (!ParseDotSeparationChannel(source->channels[i], resource, x, sections)) return nullptr;
  }
  for (uint32_t i = channels.count; i < kMaxDotChannels; ++i) {
    source->inkIds[i] = -1;
    source->channels[i].table = nullptr;
  }
  source->channelCount = channels.count;
  return source;
}

int32_t GetChannelValueA(const DotSeparationSource* source, int32_t inkId) {
  return ChannelValue(source, inkId, false);
}

int32_t GetChannelValueB(const DotSeparationSource* source, int32_t inkId) {
  return ChannelValue(source, inkId, true);
}

uint32_t DotAmount(const DotChannelRecord& channel, uint32_t size, uint32_t level) {
  if (!channel.table || size >= channel.sizeCount || level >= channel.levels) return 0;
  const uint8_t* at = channel.table + (uint64_t{channel.levels} * size + level) * channel.stride;
  return uint32_t{at[0]} | uint32_t{at[1]} << 8;
}

}  // namespace zav

/*
 * Serialises dot-separation channels in two passes over one growing buffer. The first pass writes
 * a chain of records per channel and notes where each record starts; the second writes a section
 * list made of those offsets. The list therefore has to come last, and its own position is then
 * filled into the header. WriteDotSeparation runs the same code and keeps just the bytes.
 */
#include "host/dot_separation_writer.h"

#include <algorithm>
#include <stdexcept>

namespace zav::host {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kChannelMark = 255;

void Put8(std::vector<uint8_t>& out, int value) { out.push_back(static_cast<uint8_t>(value)); }
void Put16(std::vector<uint8_t>& out, int value) {
  Put8(out, value & 0xFF);
  Put8(out, (value >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) Put8(out, static_cast<int>((value >> (8 * i)) & 0xFF));
}
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The entry count is derived from the byte length, so a partial entry or an entry size of 0
// throws. The count takes one byte and holds at most 255.
void PutSection(std::vector<uint8_t>& out, const DotSectionDescription& section) {
  if (section.entrySize == 0 || section.entries.size() % section.entrySize != 0) {
    throw std::invalid_argument("section entries must be whole entries");
  }
  Put8(out, section.kind);
  Put8(out, static_cast<int>(section.entries.size() / section.entrySize));
  Put8(out, section.entrySize);
  out.insert(out.end(), section.entries.begin(), section.entries.end());
}

}  // namespace

WrittenDotSeparation WriteDotSeparationLayout(const DotSeparationDescription& description) {
  WrittenDotSeparation written;
  std::vector<uint8_t>& out = written.bytes;
  // Fixed fields are the signature at 4, the version at 8, the section list's offset at 12 and the
  // level count at 16. The remaining bytes stay 0.
  out.assign(kHeaderSize, 0);
  for (size_t i = 0; i < 4; ++i) out[4 + i] = kDotSeparationSignature[i];
  Set32(out, 8, description.version);
  out[16] = static_cast<uint8_t>(description.levels);
  out[17] = static_cast<uint8_t>(description.levels >> 8);

  for (size_t c = 0; c < description.channels.size(); ++c) {
    const DotChannelDescription& channel = description.channels[c];
    const size_t sizes = channel.amounts.size();
    // Each amount takes two bytes. With a smaller stride neighbouring amounts would overlap, and
    // the last one would run past the space reserved for the table.
    if (channel.stride < 2) throw std::invalid_argument("amount stride below 2");
    WrittenDotChannel at{};
    at.mark = static_cast<uint32_t>(out.size());
    // Record c of each kind belongs to channel c, because the section list below is filled in
    // channel order. The indices stored in the chain rely on that.
    Put8(out, static_cast<int>(c));  // index of the table header
    Put8(out, kChannelMark);

    at.tableHeader = static_cast<uint32_t>(out.size());
    Put16(out, 0);
    Put8(out, static_cast<int>(c));  // index of the shape record
    Put8(out, static_cast<int>(sizes));
    Put8(out, static_cast<int>(c));  // index of the value pair
    Put8(out, 0);
    const size_t table = out.size();
    // Zero filling leaves the gap bytes at 0 when the stride is larger than 2.
    out.resize(table + sizes * description.levels * channel.stride, 0);
    for (size_t j = 0; j < sizes; ++j) {
      for (size_t level = 0; level < description.levels; ++level) {
        // A size with fewer amounts than levels is filled up with 0; surplus amounts are ignored.
        const uint16_t amount = level < channel.amounts[j].size() ? channel.amounts[j][level] : 0;
        // All levels of one size stand together. With 256 levels and stride 2, size 1 at level 3
        // is (256 + 3) * 2 = 518 bytes into the table.
        const size_t p = table + (description.levels * j + level) * channel.stride;
        out[p] = static_cast<uint8_t>(amount);
        out[p + 1] = static_cast<uint8_t>(amount >> 8);
      }
    }

    at.shape = static_cast<uint32_t>(out.size());
    Put8(out, channel.stride);
    Put16(out, channel.fullScale);
    Put8(out, static_cast<int>(sizes));
    for (size_t j = 0; j < sizes; ++j) {
      // Id 4 is stored as 40, unless stored ids are given. The list in use needs an id for each
      // size, or at() throws.
      const int stored =
          !channel.storedSizeIds.empty() ? channel.storedSizeIds.at(j) : channel.sizeIds.at(j) * 10;
      Put16(out, stored);
      Put32(out, 0);
    }

    at.valuePair = static_cast<uint32_t>(out.size());
    Put8(out, 0);
    Put16(out, channel.valueA);
    Put16(out, channel.valueB);
    written.channels.push_back(at);
  }

  // The first number is the section kind, the second its entry size. A channel entry has 5 bytes,
  // the ink id and the offset of the mark; entries of the other three are plain 32-bit offsets.
  DotSectionDescription channels{0, 5, {}};
  DotSectionDescription headers{3, 4, {}};
  DotSectionDescription shapes{1, 4, {}};
  DotSectionDescription pairs{2, 4, {}};
  for (size_t c = 0; c < description.channels.size(); ++c) {
    Put8(channels.entries, description.channels[c].inkId);
    Put32(channels.entries, written.channels[c].mark);
    Put32(headers.entries, written.channels[c].tableHeader);
    Put32(shapes.entries, written.channels[c].shape);
    Put32(pairs.entries, written.channels[c].valuePair);
  }

  written.sectionList = static_cast<uint32_t>(out.size());
  // The list's position depends on the length of the chains, so the header field can be set no
  // earlier.
  Set32(out, 12, written.sectionList);
  // The 4 stands for the standard sections written below and must follow any change to their
  // number.
  const size_t sectionCount =
      description.leadingSections.size() + 4 + description.trailingSections.size();
  Put8(out, static_cast<int>(sectionCount));
  for (const DotSectionDescription& section : description.leadingSections) PutSection(out, section);
  for (const DotSectionDescription* section : {&channels, &headers, &shapes, &pairs}) {
    PutSection(out, *section);
  }
  for (const DotSectionDescription& section : description.trailingSections)
    PutSection(out, section);
  return written;
}

std::vector<uint8_t> WriteDotSeparation(const DotSeparationDescription& description) {
  return WriteDotSeparationLayout(description).bytes;
}

// Ids double per size and are kept in 16 signed bits, so up to 15 sizes have positive ids.
DotChannelDescription SimpleDotChannel(uint8_t inkId, size_t sizes, uint16_t levels) {
  DotChannelDescription channel;
  channel.inkId = inkId;
  channel.amounts.assign(sizes, std::vector<uint16_t>(levels, 0));
  for (size_t j = 0; j < sizes; ++j) {
    channel.sizeIds.push_back(static_cast<int16_t>(1 << j));
    // The share is rounded down: at level 100, three sizes get 1600 / 3 = 533 each, 1599 together.
    // Levels above 255 repeat the amounts of level 255.
    for (size_t level = 0; level < levels; ++level) {
      // Level L carries L x 16 sixteenths in all (4080 at most), split evenly over the sizes.
      channel.amounts[j][level] = static_cast<uint16_t>(std::min<size_t>(level, 255) * 16 / sizes);
    }
  }
  return channel;
}

}  // namespace zav::host

/*
 * Turns colour-table descriptions into bytes, with multi-byte numbers stored low byte first. For
 * the chunked layout, ColourTableChunks builds one tagged body per part that is present, and
 * WriteColourTableChunks places the header, the directory and then the bodies. The old layout has
 * its own writer and shares just the byte helpers. EvenNodeList and MakeGrid produce the data from
 * which SimpleColourTable fills a description. Sizes and counts are cut to the width of their
 * field without a check, so a list of 256 nodes stores a size byte of 0.
 */
#include "host/colour_table_writer.h"

#include <stdexcept>

namespace zav::host {
namespace {

constexpr size_t kHeaderSize = 24;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kOldGridSizesAt = 72;

void Put8(std::vector<uint8_t>& out, int value) { out.push_back(static_cast<uint8_t>(value)); }
// Negative values come out in two's complement: -75 is 0xFFB5 and is stored as B5 FF.
void Put16(std::vector<uint8_t>& out, int value) {
  Put8(out, value & 0xFF);
  Put8(out, (value >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) Put8(out, static_cast<int>((value >> (8 * i)) & 0xFF));
}
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
// A read that would pass the end gives 0, so ChunkOffset sees a directory count of 0 in a table
// too short to have one.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// Byte numbers in the body writers count from the chunk's tag, so the first byte put here is byte
// 4. With 3 inputs, 5 shared nodes and 4 inks, the body has 3 fixed bytes, 3 grid sizes, 4 ink
// codes, 15 node levels and 500 grid bytes, 525 in all.
std::vector<uint8_t> ClutBody(const ClutDescription& c) {
  std::vector<uint8_t> b;
  Put8(b, c.inputs);
  Put8(b, c.outputs >= 0 ? c.outputs : static_cast<int>(c.inkCodes.size()));
  Put8(b, c.byte6);
  for (size_t i = 0; i < c.inputs; ++i) {
    // A non-empty override needs an element for each input; at() throws std::out_of_range when it
    // is shorter. The node lists below follow the same rule.
    Put8(b, c.gridSizes.empty() ? static_cast<int>(c.nodeList.size()) : c.gridSizes.at(i));
  }
  Append(b, c.inkCodes);
  // The shared list is written again for each input, since the layout holds one list per input.
  for (size_t i = 0; i < c.inputs; ++i)
    Append(b, c.nodeLists.empty() ? c.nodeList : c.nodeLists.at(i));
  Append(b, c.grid);
  return b;
}

std::vector<uint8_t> MlutBody(const MlutDescription& m) {
  std::vector<uint8_t> b;
  Put8(b, m.inputs);
  Put8(b, m.outputs);
  Put8(b, m.byte6);
  Put8(b, static_cast<int>(m.nodeList.size()));
  Append(b, m.nodeList);
  Append(b, m.data);
  return b;
}

std::vector<uint8_t> EgryBody(const EgryDescription& e) {
  std::vector<uint8_t> b;
  Put8(b, e.inputs);
  Put8(b, static_cast<int>(e.inkCodes.size()));
  Put8(b, e.byte6);
  Put8(b, static_cast<int>(e.nodeList.size()));
  Put16(b, e.gamma);
  Put8(b, 0);  // byte 10
  Put8(b, e.widthCode);
  Put16(b, 0);  // bytes 12-13
  Append(b, e.inkCodes);
  Append(b, e.nodeList);
  for (int16_t v : e.values) Put16(b, v);
  return b;
}

std::vector<uint8_t> PairBody(const GainPairDescription& p) {
  std::vector<uint8_t> b;
  Put16(b, p.first);
  Put16(b, p.second);
  return b;
}

// Codes and values form two separate runs rather than pairs. Entries (1, 10) and (20, 300) give
// the bytes 0, 2, 1, 20, 10, 0, 44, 1.
std::vector<uint8_t> InkdBody(const InkdDescription& d) {
  std::vector<uint8_t> b;
  Put8(b, 0);  // byte 4
  Put8(b, static_cast<int>(d.entries.size()));
  for (const auto& entry : d.entries) Put8(b, entry.first);
  for (const auto& entry : d.entries) Put16(b, entry.second);
  return b;
}

std::vector<uint8_t> AbwpBody(const AbwpDescription& a) {
  std::vector<uint8_t> b;
  Put8(b, a.version);
  // An override changes the stored count alone; the ink codes, keys and levels below are still
  // written at their real length.
  Put8(b, a.inkCount ? *a.inkCount : static_cast<int>(a.inkCodes.size()));
  Put8(b, 0);  // byte 6
  Put16(b, a.levelCount ? *a.levelCount : static_cast<int>(a.levelKeys.size()));
  Put16(b, a.gamma);
  Put8(b, 0);  // byte 11
  Put8(b, a.widthCode);
  Put16(b, 0);  // bytes 13-14
  Append(b, a.inkCodes);
  Append(b, a.levelKeys);
  for (uint16_t v : a.levels) Put16(b, v);
  return b;
}

// Entries are stored by column: the types of all entries, then the three shared limit pairs, then
// all breakpoints, then all offsets. Two entries take 4 + 2 + 12 + 16 + 24 = 58 bytes.
std::vector<uint8_t> CtcnBody(const CtcnDescription& c) {
  std::vector<uint8_t> b;
  Put16(b, static_cast<int>(c.entries.size()));
  Put8(b, c.format);
  Put8(b, c.variant);
  for (const CtcnEntry& e : c.entries) Put8(b, e.type);
  for (const auto& pair : c.limits) {
    Put16(b, pair[0]);
    Put16(b, pair[1]);
  }
  for (const CtcnEntry& e : c.entries) {
    for (int16_t v : e.breakpoints) Put16(b, v);
  }
  for (const CtcnEntry& e : c.entries) {
    for (int16_t v : e.offsets) Put16(b, v);
  }
  return b;
}

}  // namespace

std::vector<ColourTableChunk> ColourTableChunks(const ColourTableDescription& description) {
  std::vector<ColourTableChunk> chunks;
  // The empty third field makes the directory use the chunk's own tag. Chunks from extra may carry
  // a different one.
  if (description.clut) chunks.push_back({"clut", ClutBody(*description.clut), ""});
  if (description.mlut) chunks.push_back({"mlut", MlutBody(*description.mlut), ""});
  if (description.egry) chunks.push_back({"egry", EgryBody(*description.egry), ""});
  if (description.cdbg) chunks.push_back({"cdbg", PairBody(*description.cdbg), ""});
  if (description.mdbg) chunks.push_back({"mdbg", PairBody(*description.mdbg), ""});
  if (description.gamma) {
    std::vector<uint8_t> body;
    Put16(body, *description.gamma);
    chunks.push_back({"gama", body, ""});
  }
  if (description.encd) chunks.push_back({"encd", {1, 2, 3}, ""});
  if (description.inkd) chunks.push_back({"inkd", InkdBody(*description.inkd), ""});
  if (description.abwp) chunks.push_back({"abwp", AbwpBody(*description.abwp), ""});
  if (description.ctcn) chunks.push_back({"ctcn", CtcnBody(*description.ctcn), ""});
  chunks.insert(chunks.end(), description.extra.begin(), description.extra.end());
  return chunks;
}

// Chunks are written as given, duplicates included. A version or tag that is not four characters
// long throws, because the fields have a fixed width and a longer or shorter tag would shift
// whatever follows it.
std::vector<uint8_t> WriteColourTableChunks(const std::string& version,
                                            const std::vector<ColourTableChunk>& chunks) {
  if (version.size() != 4) throw std::invalid_argument("version text of four characters");
  std::vector<uint8_t> out(kHeaderSize, 0);
  out[0] = 'W';
  out[1] = 'Q';
  out[14] = '0';
  out[15] = '5';
  for (size_t i = 0; i < 4; ++i) out[16 + i] = static_cast<uint8_t>(version[i]);
  const uint32_t count = static_cast<uint32_t>(chunks.size());
  for (int i = 0; i < 4; ++i) out[20 + i] = static_cast<uint8_t>(count >> (8 * i));

  // Bodies start right after the directory, whose length is known from the chunk count. With two
  // chunks the first stands at 24 + 16 = 40; if its body has 10 bytes, the second stands at 40 + 4
  // + 10 = 54.
  size_t at = kHeaderSize + kDirectoryEntrySize * chunks.size();
  std::vector<uint8_t> directory;
  std::vector<uint8_t> bodies;
  for (const ColourTableChunk& chunk : chunks) {
    // The directory tag and the tag in front of the body can differ, which lets a description
    // produce a mismatch between them.
    const std::string& entryTag = chunk.directoryTag.empty() ? chunk.tag : chunk.directoryTag;
    if (chunk.tag.size() != 4 || entryTag.size() != 4)
      throw std::invalid_argument("4-character tag");
    directory.insert(directory.end(), entryTag.begin(), entryTag.end());
    // The offset points at the chunk's tag, not at the body 4 bytes later.
    Put32(directory, static_cast<uint32_t>(at));
    bodies.insert(bodies.end(), chunk.tag.begin(), chunk.tag.end());
    Append(bodies, chunk.body);
    at += 4 + chunk.body.size();
  }
  Append(out, directory);
  Append(out, bodies);
  return out;
}

std::vector<uint8_t> WriteColourTable(const ColourTableDescription& description) {
  return WriteColourTableChunks(description.version, ColourTableChunks(description));
}

// Compares the tags in the directory, not those at the chunks. A result of 0 cannot be mistaken
// for a chunk this writer placed, since the header and directory come before the bodies.
uint32_t ChunkOffset(const std::vector<uint8_t>& table, const std::string& tag) {
  const uint32_t count = Read32(table, 20);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeaderSize + kDirectoryEntrySize * i;
    // The count comes from the bytes and may be larger than the table holds, so the search ends at
    // the first entry that does not fit.
    if (entry + kDirectoryEntrySize > table.size()) break;
    if (std::string(table.begin() + static_cast<long>(entry),
                    table.begin() + static_cast<long>(entry) + 4) == tag) {
      return Read32(table, entry + 4);
    }
  }
  return 0;
}

std::vector<uint8_t> EvenNodeList(size_t nodes) {
  std::vector<uint8_t> list(nodes, 0);
  for (size_t i = 0; i < nodes; ++i) {
    // Division rounds down: 5 nodes give 0, 63, 127, 191, 255. A single node gets 255, which also
    // avoids dividing by zero.
    list[i] = static_cast<uint8_t>(nodes == 1 ? 255 : i * 255 / (nodes - 1));
  }
  return list;
}

// Numbers the entries from 0 and splits each number into node indices, as digits in base nodes.
// The index array has four places, so inputs must be at most 4; places beyond inputs stay 0.
std::vector<uint8_t> MakeGrid(
    uint8_t inputs, size_t nodes, size_t outputs,
    const std::function<uint8_t(const std::array<size_t, 4>&, size_t)>& value) {
  size_t entries = 1;
  for (size_t i = 0; i < inputs; ++i) entries *= nodes;
  std::vector<uint8_t> grid;
  grid.reserve(entries * outputs);
  for (size_t e = 0; e < entries; ++e) {
    std::array<size_t, 4> index{};
    size_t rest = e;
    // With 3 inputs and 5 nodes, entry 38 gives 38 % 5 = 3, then 7 % 5 = 2, then 1, so the indices
    // are (1, 2, 3).
    for (size_t i = inputs; i-- > 0;) {  // the last input varies fastest
      index[i] = rest % nodes;
      rest /= nodes;
    }
    for (size_t j = 0; j < outputs; ++j) grid.push_back(value(index, j));
  }
  return grid;
}

ColourTableDescription SimpleColourTable(uint8_t inputs, const std::vector<uint8_t>& inkCodes,
                                         size_t nodes) {
  ColourTableDescription description;
  ClutDescription clut;
  clut.inputs = inputs;
  clut.inkCodes = inkCodes;
  clut.nodeList = EvenNodeList(nodes);
  const std::vector<uint8_t> levels = clut.nodeList;
  clut.grid = MakeGrid(
      inputs, nodes, inkCodes.size(),
      [&](const std::array<size_t, 4>& index, size_t j) { return levels[index[j % inputs]]; });
  description.clut = clut;
  description.gamma = 100;
  description.cdbg = GainPairDescription{};
  description.mdbg = GainPairDescription{};
  return description;
}

// The three grid sizes stand at 72 to 74, the output count at 75 and the node lists from 76 on.
// With 5 nodes per list the grid starts at 76 + 15 = 91. Header bytes not set here stay 0.
std::vector<uint8_t> WriteOldColourTable(const OldColourTableDescription& description) {
  std::vector<uint8_t> out(kOldGridSizesAt, 0);
  out[0] = 'W';
  out[1] = 'Q';
  out[14] = static_cast<uint8_t>(description.format14);
  out[15] = static_cast<uint8_t>(description.format15);
  for (const auto& list : description.nodeLists) Put8(out, static_cast<int>(list.size()));
  Put8(out, description.outputs);
  for (const auto& list : description.nodeLists) Append(out, list);
  Append(out, description.grid);
  return out;
}

}  // namespace zav::host

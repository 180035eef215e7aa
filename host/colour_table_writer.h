// Writer of colour-table resources (kind 1) from a readable description: the chunked layout
// (magic "WQ", version text, a directory of 4-character tags) and the old layout whose grid the
// engine re-orders after unpacking.
//
// Every chunk that the description leaves out is simply absent. Damaged tables are made by
// editing the description (sizes, node lists, counts that disagree with the data) or by patching
// the written bytes at ChunkOffset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zav::host {

// "clut": the colour grid of three or four inputs.
struct ClutDescription {
  uint8_t inputs = 3;
  uint8_t byte6 = 0;
  std::vector<uint8_t> inkCodes;  // one per output
  std::vector<uint8_t> nodeList;  // the input levels of the nodes, shared by every input
  std::vector<uint8_t> grid;      // nodes^inputs entries of outputs bytes, first input slowest
  // Overrides for damaged tables; empty or -1: derived from the fields above.
  int outputs = -1;                             // the output count byte
  std::vector<uint8_t> gridSizes;               // one byte per input
  std::vector<std::vector<uint8_t>> nodeLists;  // one list per input
};

// "mlut": the one-input grid of the mono ink set.
struct MlutDescription {
  uint8_t inputs = 1;
  uint8_t outputs = 1;
  uint8_t byte6 = 0;
  std::vector<uint8_t> nodeList;
  std::vector<uint8_t> data;  // nodes entries of outputs bytes
};

// "egry": the grey axis.
struct EgryDescription {
  uint8_t inputs = 1;
  uint8_t byte6 = 0;
  int16_t gamma = 100;    // must agree with "gama" when both are present
  uint8_t widthCode = 2;  // 0..3: largest value 4080, 4095, 255, 65280
  std::vector<uint8_t> inkCodes;
  std::vector<uint8_t> nodeList;
  std::vector<int16_t> values;  // nodes rows of inkCodes.size() values
};

struct GainPairDescription {
  int16_t first = 0;
  int16_t second = 255;
};

// "inkd": ink codes and their values; code 20 is the level table's total-ink limit.
struct InkdDescription {
  std::vector<std::pair<uint8_t, int16_t>> entries;
};

// "abwp": the level table of document type 7. The engine takes row g for grey level g (a table of
// fewer than 256 rows repeats its last one); it does not read the keys.
struct AbwpDescription {
  uint8_t version = 1;
  int16_t gamma = 100;  // in hundredths
  uint8_t widthCode = 2;
  std::vector<uint8_t> inkCodes;
  std::vector<uint8_t> levelKeys;     // one per level
  std::vector<uint16_t> levels;       // levelKeys.size() rows of inkCodes.size() values
  std::optional<int16_t> levelCount;  // override of the stored count
  std::optional<uint8_t> inkCount;    // override of the stored ink count
};

// "ctcn": the level table's adjustment parameters.
struct CtcnEntry {
  uint8_t type = 1;
  std::array<int16_t, 4> breakpoints{};
  std::array<int16_t, 6> offsets{};
};
struct CtcnDescription {
  uint8_t format = 4;
  uint8_t variant = 1;
  std::array<std::array<int16_t, 2>, 3> limits = {{{75, -75}, {75, -75}, {75, -75}}};  // max, min
  std::vector<CtcnEntry> entries;
};

// A chunk as it stands in the resource.
struct ColourTableChunk {
  std::string tag;            // four characters, written at the chunk's start
  std::vector<uint8_t> body;  // the bytes after the tag
  std::string directoryTag;   // the tag of its directory entry; empty: tag
};

struct ColourTableDescription {
  std::string version = "5100";  // four characters
  std::optional<ClutDescription> clut;
  std::optional<MlutDescription> mlut;
  std::optional<EgryDescription> egry;
  std::optional<GainPairDescription> cdbg;
  std::optional<GainPairDescription> mdbg;
  std::optional<int16_t> gamma;  // "gama"
  bool encd = false;             // an "encd" chunk of a few bytes
  std::optional<InkdDescription> inkd;
  std::optional<AbwpDescription> abwp;
  std::optional<CtcnDescription> ctcn;
  std::vector<ColourTableChunk> extra;  // written after the others, in this order
};

// The chunks of the description, in the order they are written.
std::vector<ColourTableChunk> ColourTableChunks(const ColourTableDescription& description);
// A chunked table of these chunks: header, directory in chunk order, chunks.
std::vector<uint8_t> WriteColourTableChunks(const std::string& version,
                                            const std::vector<ColourTableChunk>& chunks);
std::vector<uint8_t> WriteColourTable(const ColourTableDescription& description);

// The offset of the first directory entry with this tag in a written chunked table, or 0.
uint32_t ChunkOffset(const std::vector<uint8_t>& table, const std::string& tag);

// Node lists of n levels spread evenly from 0 to 255.
std::vector<uint8_t> EvenNodeList(size_t nodes);
// A grid of nodes^inputs entries whose byte j of the entry at node indices (i0, i1, i2[, i3]) is
// value(indices, j).
std::vector<uint8_t> MakeGrid(
    uint8_t inputs, size_t nodes, size_t outputs,
    const std::function<uint8_t(const std::array<size_t, 4>&, size_t)>& value);

// A usable colour table for an ink list: a grid of `nodes` points per input whose output j is
// the input level of input j % inputs at the node (a recognisable, non-constant pattern), a gamma
// of 100 and both gain pairs (0, 255).
ColourTableDescription SimpleColourTable(uint8_t inputs, const std::vector<uint8_t>& inkCodes,
                                         size_t nodes = 5);

// The old layout: three inputs, grid sizes and node lists at 72, grid after them.
struct OldColourTableDescription {
  char format14 = ' ';  // ' ' or '2'
  char format15 = '1';  // '1', '2' or '3'
  std::array<std::vector<uint8_t>, 3> nodeLists;
  uint8_t outputs = 1;
  std::vector<uint8_t> grid;  // product of the list sizes entries of outputs bytes
};
std::vector<uint8_t> WriteOldColourTable(const OldColourTableDescription& description);

}  // namespace zav::host

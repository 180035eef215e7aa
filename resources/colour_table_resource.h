// The colour-table resource (kind 1): a header with the magic "WQ" and the version text "5100", a
// directory of 4-character tags and offsets, and the chunks it names: the colour grid of three or
// four inputs ("clut"), the one-input grid of the mono ink set ("mlut"), the grey axis ("egry"),
// two gain pairs ("cdbg", "mdbg"), a gamma ("gama"), and for document type 7 a level table
// ("abwp") with its ink value list ("inkd") and adjustment parameters ("ctcn").
//
// The loader checks every chunk it parses against the resource's size, so the pointers and counts
// of a loaded record can be trusted: the bytes that the counts describe lie inside the resource.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

enum class ColorTableError : uint32_t {
  Magic = 4451,  // also a resource that its directory or chunk counts lead out of
  Version = 4452,
  GammaMismatch = 4453,  // grey-axis value and gamma value disagree
  GridInputs = 4454,     // grid input count not 3 or 4
  GridSizes = 4455,      // grid sizes differ
  GridNodeListsDiffer = 4456,
  GridNodeList = 4457,  // not 0 first, 255 last, never decreasing
  MonoNodeList = 4458,
  GreyWidthCode = 4459,
  LevelTableVersion = 4459,
  GreyNodeList = 4460,
};

inline constexpr uint32_t kColorTableVersion = 5100;

// Largest value of the width codes 0 to 3 of "egry" and "abwp".
inline constexpr int32_t kWidthCodeLargest[4] = {4080, 4095, 255, 65280};

// "clut": all four counts are -1 and the pointers null without the chunk.
struct ColorGridPart {
  int32_t inputCount;       // 3 or 4
  int32_t outputCount;      // bytes of an entry
  int32_t byte6;            // kept, not interpreted
  int32_t gridSize;         // nodes along every input
  const uint8_t* inkCodes;  // outputCount codes; 0xFF ends the list early
  const uint8_t* nodeList;  // gridSize input levels, shared by every input
  const uint8_t* grid;      // gridSize^inputCount entries of outputCount bytes, first input slowest
};

// "mlut": the counts are -1 without the chunk.
struct MonoGridPart {
  int32_t inputCount;
  int32_t outputCount;
  int32_t byte6;
  int32_t nodeCount;
  int32_t unused;           // always 0
  const uint8_t* nodeList;  // nodeCount input levels
  const uint8_t* data;      // nodeCount entries of outputCount bytes
};

// "egry": the six numbers are -1 without the chunk.
struct GreyAxisPart {
  int32_t inputCount;
  int32_t inkCount;
  int32_t byte6;
  int32_t nodeCount;
  int32_t gamma;            // compared with the "gama" value at load
  int32_t largestValue;     // of the width code
  const uint8_t* inkCodes;  // inkCount codes; 0xFF ends early
  const uint8_t* nodeList;  // nodeCount input levels
  const uint8_t* data;      // nodeCount rows of inkCount little-endian 16-bit values
};

struct GainPair {
  int32_t first;  // -1 without the chunk
  int32_t second;
};

// "abwp": all zero without the chunk.
struct LevelTablePart {
  int32_t version;   // 1
  int32_t inkCount;  // at most 12
  int32_t unused;
  int32_t levelCount;
  int32_t gamma;  // in hundredths, above 0
  int32_t largestValue;
  const uint8_t* inkCodes;   // inkCount codes; 0xFF ends early
  const uint8_t* levelKeys;  // one byte per level
  const uint8_t* levelData;  // levelCount rows of inkCount little-endian u16 values
};

// "ctcn" entry types that carry parameter sets; other types are skipped or refused at load.
inline constexpr int kCtcnTypes = 5;
inline constexpr int kCtcnLimitPairs = 3;
inline constexpr int32_t kCtcnLimit = 75;

struct CtcnLimitPair {
  int32_t minimum;
  int32_t maximum;
};

// "ctcn": all zero without the chunk (or without "abwp"); the set of a type that no entry names
// stays zero.
struct AdjustmentPart {
  int32_t variant;
  int32_t format;  // 4
  CtcnLimitPair limits[kCtcnLimitPairs];
  int32_t breakpoints[kCtcnTypes][4];  // index type - 1
  int32_t offsets[kCtcnTypes][6];      // index type - 1

  const int32_t* Breakpoints(int type) const { return breakpoints[type - 1]; }
  const int32_t* Offsets(int type) const { return offsets[type - 1]; }
};

struct ColorTableRecord {
  ColorGridPart grid;
  MonoGridPart mono;
  GreyAxisPart greyAxis;
  GainPair colourGain;  // "cdbg"
  GainPair monoGain;    // "mdbg"
  int32_t gamma;        // "gama", -1 without the chunk
  int32_t inkLimit;     // "inkd" value of ink code 20: -1 without "inkd", 0 without "abwp"
  LevelTablePart levelTable;
  AdjustmentPart adjustment;
};

// Parses the resource into a new record of the pool, or null with the first cause recorded
// (some refusals of "inkd", "abwp" and "ctcn" carry no code). The record points into the
// resource's bytes, which must outlive it. The magic and tags are compared with compareBytes, the
// grid node lists with compareMemory, and the version text is converted with toInteger.
ColorTableRecord* LoadColorTableResource(Bytes resource, ZAV_CompareFn compareBytes,
                                         ZAV_ToIntegerFn toInteger, ZAV_CompareFn compareMemory,
                                         MemoryPool* pool);

}  // namespace zav

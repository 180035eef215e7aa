// Separation table sets and the converter handles that carry them.
//
// A table set is what the separation kernels read: a packed grid resampled onto fixed node levels
// (64 points a side for three inputs, 32 for four; node_layout.h), the axis curve that turns an
// input level into an 8.8 grid coordinate, the gain pair and the low-ink thresholds. A set never
// changes after creation.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "tables/duty_factor.h"
#include "tables/gain_curve.h"
#include "tables/level_table.h"
#include "zav.h"

namespace zav {

struct ColorTableRecord;
struct InkSetRecord;

inline constexpr uint32_t kThreeInputGridPoints = 64;
inline constexpr uint32_t kFourInputGridPoints = 32;
inline constexpr uint32_t kLevelTablePoints = 256;

// A byte table {size, bytes} of the halftone-parameter blob sources.
struct ByteTable {
  uint32_t size;
  uint8_t* bytes;
};

struct SeparationTableSet {
  uint32_t* grid;      // points^inputs nodes, node I at word I x NodeWords
  uint32_t axis[256];  // grid coordinate of each input level, 8.8
  uint32_t gain[kGainEntries];
  uint32_t inverseGain[kInverseGainEntries];
  uint32_t sourceIndex[257];             // source node x 128 + 7-bit fraction, per level
  uint8_t* paddedSource;                 // the source grid, each node padded to NodeBytes
  uint8_t* greyAxis;                     // resampled grey axis, a row of NodeBytes a node level
  uint32_t lowInkThreshold[kMaxPlanes];  // by order index; 0 keeps the low-ink step off
  ByteTable* byteTable;                  // duty-scaled per-ink bytes, blob sources only
};

enum class ConverterTag : uint32_t {
  None = 0,
  ThreeInputs = 3,  // a SeparationTableSet of three inputs
  FourInputs = 4,   // a SeparationTableSet of four inputs
  LevelTable = 17,  // a LevelTable
};

struct ConverterHandle {
  void* object;
  uint32_t tag;  // a ConverterTag

  SeparationTableSet* TableSet() const {
    return tag == uint32_t(ConverterTag::ThreeInputs) || tag == uint32_t(ConverterTag::FourInputs)
               ? static_cast<SeparationTableSet*>(object)
               : nullptr;
  }
  zav::LevelTable* Levels() const {
    return tag == uint32_t(ConverterTag::LevelTable) ? static_cast<zav::LevelTable*>(object)
                                                     : nullptr;
  }
};

enum class TableSetError : uint32_t {
  InkCount = 6351,         // colour-table ink count differs from the ink set's plane count
  InkId = 6352,            // a colour-table ink id differs from the order list
  InputCount = 6353,       // a grid of other than 3 or 4 inputs
  GridPoints = 6354,       // grid points outside 1..32
  Gamma = 6355,            // gamma outside 50..300
  MonoPlanes = 6356,       // mono build with other than one plane, or an empty one-input table
  MonoInk = 6357,          // mono ink set whose plane is not ink id 0
  MonoInputs = 6358,       // one-input table with an input count other than 1
  MonoPoints = 6359,       // one-input table point count outside 1..32
  GreyInkCount = 6360,     // grey-axis ink count differs from the ink set's
  GreyInkId = 6361,        // grey-axis ink id differs from the order list
  GreyInputs = 6362,       // grey axis with an input count other than 1
  GreyLevels = 6363,       // grey-axis level count outside 1..64
  GreyWidth = 6364,        // grey-axis width code not 255
  GreyGamma = 6365,        // grey-axis gamma outside 50..300
  RequestedInputs = 6366,  // the grid's input count differs from the requested table
  FirstGain = 6367,        // no record, or first gain value -1
  SecondGain = 6368,       // second gain value -1
  ByteTableSize = 20403,   // byte table size differs from planes x entries per ink
};

enum class ConverterFreeError : uint32_t {
  NoHandle = 6201,
  Tag = 6202,
  NoTableSet = 6301,
  NoLevelTable = 7401,
};

// The colour converter of one mode row, built from its colour-table record: a table set for tags
// 3 and 4 (gridPoints from GetStageGridPoints), a level table for tag 17. unused is not read.
// key points at the 16 characters of kDutyFactorKey. variant is ParameterRecord word 34 (row 0)
// or 36 (row 1). Null for other tags or a failing build (the build's code is recorded).
ConverterHandle* CreateConverterHandle(const ColorTableRecord* record, int32_t tag,
                                       uint32_t gridPoints, uint32_t unused,
                                       const OutputFormat* output, const ParameterRecord* params,
                                       const char* key, uint32_t variant,
                                       const InkSetRecord* inkSet, MemoryPool* pool);

// Frees the object's first block (the grid, or the level entries), the object and the handle.
// 0 or a ConverterFreeError / pool code, returned without recording.
uint32_t FreeConverterHandle(ConverterHandle* handle, MemoryPool* pool);

// The table set of a three- or four-input grid of a colour-table record (see
// CreateConverterHandle).
SeparationTableSet* BuildSeparationTableSet(const ColorTableRecord* record, uint32_t inputs,
                                            uint32_t gridPoints, int32_t inkSetId, int32_t docType,
                                            const ParameterRecord* params,
                                            const DutyFactorRecord* duty, const char* key,
                                            uint32_t variant, const InkSetRecord* inkSet,
                                            MemoryPool* pool);

// A set holding only the gain pair's two curves: the colour pair when colourFlag is not 0, else
// the mono pair. Null (FirstGain, SecondGain) without a pair.
SeparationTableSet* CreateGainOnlyTableSet(const ColorTableRecord* record, uint32_t colourFlag,
                                           MemoryPool* pool);

// A copy of a per-ink byte table, scaled by the duty factor of dutyWords (ParameterRecord words
// 20..31) when they hold a valid record. Null without planes, for a size other than
// planes x entriesPerInk (ByteTableSize), for a factor out of range, or without memory.
ByteTable* CopyDutyScaledTable(const ByteTable* source, uint32_t entriesPerInk,
                               const DutyFactorRecord* dutyWords, const char* key,
                               const InkSetRecord* inkSet, MemoryPool* pool);

// The input level of every fixed-grid node along an axis, for three inputs of 32 or 64 points,
// four inputs of 32 and one input of 256; false for any other combination.
bool GetGridNodeLevels(uint32_t* out, int32_t points, uint32_t inputs);

}  // namespace zav

// Dot-size separation tables: for one ink plane and every input level, how much of each dot size
// is printed. Built at creation from the dot-separation resource and checked against the ink set;
// the halftone stage, the cell patterns and the blob writers derive working tables from them.
//
// Amounts are in sixteenths of an ink level: a row of a built table sums to at most 4080. The
// amounts of a table are one pool block of their own, levels x sizes words, row by row.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"

namespace zav {

struct DotSeparationSource;
struct InkSetRecord;
struct InkCurveSet;

inline constexpr uint32_t kDotSizeColumns = 6;
inline constexpr uint32_t kFullLevelAmount = 4080;  // 255 levels in sixteenths
inline constexpr uint32_t kLevels256 = 256;
inline constexpr uint32_t kLevels512 = 512;
inline constexpr uint32_t kLevels65535 = 65535;

enum class DotSizeError : uint32_t {
  NoChannel = 6751,             // the plane's ink has no channel, or the channel no levels
  LevelCount = 6752,            // a channel's level count differs from the required or common one
  FullScale = 6753,             // a channel's full scale is not 4080
  SizeCount = 6754,             // no sizes, or not the ink set's dot-size count of the plane
  SizeOrder = 6755,             // non-zero size ids out of order
  EmptySizeCarriesDots = 6756,  // a size of id 0 carries amounts
  ChannelValues = 6758,         // a plane's channel values differ from the first plane's
  FreeNullSet = 6701,           // returned only
};

struct DotSeparationTable {
  uint32_t levels;                   // input levels (rows)
  uint32_t sizes;                    // dot sizes (columns), at most 6
  uint32_t sizeId[kDotSizeColumns];  // 0 past sizes; a column of id 0 carries no dots
  uint32_t* amounts;                 // amounts[level * sizes + size]

  uint32_t* Row(uint32_t level) const { return amounts + uint64_t{level} * sizes; }
  uint64_t AmountCount() const { return uint64_t{levels} * sizes; }
};

// Indexed by plane index (position of the ink in the ink list); tables past the ink count are
// zero.
struct DotSeparationSet {
  DotSeparationTable tables[kMaxPlanes];
};

// The dot-size tables of one mode row and pass, with their ink-amount curves. expanded is the set
// of more levels built for document type 7, else null.
struct DotSet {
  DotSeparationSet* separation;
  InkCurveSet* curves;
  DotSeparationSet* expanded;
};

// The set of every plane of inks, read from source. levelCount 0 accepts any level count common to
// all planes. A DotSizeError is recorded; null on failure.
DotSeparationSet* BuildDotSeparationSet(const DotSeparationSource* source, uint32_t levelCount,
                                        const InkSetRecord* inks, MemoryPool* pool);
// Frees the twelve amounts blocks, then the set. FreeNullSet for a null set; codes are not
// recorded.
uint32_t FreeDotSeparationSet(DotSeparationSet* set, MemoryPool* pool);

// out becomes a copy of table plane of set, in a new amounts block of the source block's size.
// Ids of out past the copied sizes stay as they were. False when there is nothing to copy, the
// amounts are no block of pool, or memory runs out.
bool CopyDotSeparationTable(const DotSeparationSet& set, DotSeparationTable& out, uint32_t plane,
                            MemoryPool* pool);
// destination's amounts become source's; both must agree in levels, sizes and ids.
bool CopySeparationData(const DotSeparationTable& source, DotSeparationTable& destination);

// Each amount becomes the amount of dots of that size or larger.
bool AccumulateDotSizes(DotSeparationTable& table);
// Tables of more than three sizes keep three: selector 1 the first three columns, selector 0 the
// columns from the fourth on. The selector is the plane's variant flag.
bool ReduceToThreeSizes(DotSeparationTable& table, uint32_t selector);

// The expanded set of set's planes: blocks of 512 (expandFlag 1) or 65535 (expandFlag 0) rows,
// not filled.
DotSeparationSet* CreateExpandedSeparationSet(const DotSeparationSet& set, uint32_t expandFlag,
                                              const InkSetRecord* inks, MemoryPool* pool);

// A level map of 4-byte entries: entry r at word offset + r * stride; byte 0 a fraction in 1/256,
// byte 1 the source level (an 8.8 level position). The grey-level stage's level table interleaves
// the inks: offset is the ink's order index, stride the order count.
struct LevelMap {
  const uint32_t* entries;
  uint64_t entryCount;  // words at entries
  uint32_t offset;
  uint32_t stride;
};
// Table plane of destination becomes source resampled at the map's L positions (L = source
// levels); its block must hold L x sizes words.
bool ResampleByLevelMap(const DotSeparationTable& source, uint32_t plane, LevelMap map,
                        DotSeparationSet& destination);
// Table plane of destination (made by CreateExpandedSeparationSet with expandFlag 0) becomes
// source, of 2 to 256 levels, with 256 rows for every source level step; the rows from
// 256 x (levels - 1) on repeat the last interpolated row.
bool ExpandTo65535Levels(const DotSeparationTable& source, uint32_t plane,
                         DotSeparationSet& destination);
// Every plane of destination becomes 512 levels of the source's: copied when it already has 512,
// doubled from 256. Other level counts fail.
bool ExpandTo512Levels(const DotSeparationSet& source, DotSeparationSet& destination,
                       const InkSetRecord* inks, MemoryPool* pool);

}  // namespace zav

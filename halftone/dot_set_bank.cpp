/*
 * Keeps the dot sets of each mode row and pass, and builds from them the dot separation table that
 * a halftone plane needs. Binding comes first: it fills the slots and allocates the working tables
 * that later builds write into. With a host callback set, RequestToneTables must then fetch the
 * line's tone tables before BendAndPrepare looks one up, bends the curves with it and rebuilds the
 * plane's table. Both passes of a mode row share one working table per plane, so the stored keys
 * tell whether its content still fits a request.
 */
#include "halftone/dot_set_bank.h"
#include "core/bytes.h"

#include <string.h>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/level_screen.h"
#include "halftone/screening.h"
#include "halftone/switching.h"
#include "tables/level_table.h"

namespace zav {
namespace {

// Requests are accepted for pass 0 or 1 alone, so a pass of -1 matches none of them and a new bank
// builds each table on first use.
constexpr WorkingKey kNoKey = {-1, -1};

// Compares the whole plane id, variant flag included, so that two halftone planes of one ink get
// separate working tables. Callers that need the ink itself mask the id first.
int32_t HalftonePlaneIndex(const InkSetRecord& inks, uint32_t planeId) {
  const int32_t count = inks.halftonePlaneCount < kMaxPlanes ? inks.halftonePlaneCount : kMaxPlanes;
  for (int32_t h = 0; h < count; ++h) {
    if (static_cast<uint32_t>(inks.halftonePlanes[h]) == planeId) return h;
  }
  return -1;
}

// Gives the table's old amounts back to the pool and copies plane of set into it.
bool CopyInto(const DotSeparationSet* set, uint32_t plane, DotSeparationTable& table,
              uint64_t& words, MemoryPool* pool) {
  if (!set || plane >= kMaxPlanes) return false;
  if (table.amounts) FreeBlock(pool, table.amounts);
  // The pointer and the word count are cleared before the copy, so a failed copy does not leave
  // the freed block to be released again by the next bind.
  table.amounts = nullptr;
  words = 0;
  if (!CopyDotSeparationTable(*set, table, plane, pool)) return false;
  // This count is the room of the allocation; PrepareWorkingSeparationTable checks against it
  // before refilling the table in place.
  words = set->tables[plane].AmountCount();
  return true;
}

// Level screens for the screened planes of 8-bit lines, sized for the largest of their matrices.
bool MakeLevelScreens(HalftoneStage& stage, const ScreenSetList& screens, const InkSetRecord* inks,
                      MemoryPool* pool) {
  // Old screens go first, on every path, so binding again does not leak them and a plane that
  // needs none ends up with null.
  for (LevelScreen*& screen : stage.levelScreens) {
    FreeLevelScreen(screen, pool);
    screen = nullptr;
  }
  // Needing no level screens counts as success, not as failure.
  if (!stage.thresholdMethod || stage.thresholdMethod->inputKind != 1 || !inks) return true;
  const int32_t count =
      inks->halftonePlaneCount < kMaxPlanes ? inks->halftonePlaneCount : kMaxPlanes;
  for (int32_t p = 0; p < count; ++p) {
    const int32_t m = FindPlaneOfHalftonePlane(inks, p);
    if (stage.method[p] != HalftoneMethod::Threshold || m < 0 || m >= kMaxPlanes) continue;
    uint64_t cells = 0;
    for (uint32_t s = 0; s < screens.setCount && s < kMaxScreenSets; ++s) {
      const ThresholdMatrix* matrix =
          screens.matrices[s] ? screens.matrices[s]->rowMatrix[m] : nullptr;
      // The product is taken in 64 bits so that large matrix sides cannot wrap past the limit. A
      // matrix over kMaxLevelTile is passed over; if that holds for all of a plane's matrices,
      // cells stays 0 and the plane gets no screen.
      if (matrix && uint64_t{matrix->width} * matrix->height <= kMaxLevelTile &&
          LevelTileCells(matrix->width, matrix->height) > cells) {
        cells = LevelTileCells(matrix->width, matrix->height);
      }
    }
    if (cells == 0) continue;
    stage.levelScreens[p] = CreateLevelScreen(cells, stage.bitsPerDot, pool);
    if (!stage.levelScreens[p]) return false;
  }
  return true;
}

}  // namespace

DotSetBank* CreateDotSetBank(MemoryPool* pool) {
  DotSetBank* bank = New<DotSetBank>(pool);
  if (!bank) return nullptr;
  for (auto& row : bank->keys) {
    for (WorkingKey& key : row) key = kNoKey;
  }
  return bank;
}

// Not atomic: when a later bind fails, the slots and tables bound before it keep their new
// content, so after false the bank must be bound again before use.
bool BindDotSets(HalftoneStage* stage, const HalftoneSetup* setup, const InkSetRecord* inks,
                 MemoryPool* pool) {
  if (!stage || !setup || !setup->screenSets[0] || !stage->schedule) return false;
  stage->schedule->screenSets = setup->screenSets[0];
  const int32_t kind =
      stage->thresholdMethod ? static_cast<int32_t>(stage->thresholdMethod->colourMethod) : -1;
  DotSetBank* bank = stage->bank;

  // A missing pass-1 set falls back on the row's pass-0 set; mode row 1 falls back on row 0's
  // pass-0 set for both passes.
  DotSet* const row0Pass0 = setup->dotSetPass0[0];
  if (!row0Pass0) return false;
  DotSet* row0Pass1 = row0Pass0;
  if (setup->dotSetPass1[0]) {
    if (!CompareDotSetShapes(setup, 0)) return false;
    row0Pass1 = setup->dotSetPass1[0];
  }
  // Row 0's pass-1 set is not handed down to row 1. With only dotSetPass0[0] and dotSetPass1[0]
  // given, the slots hold the first set, the second set, then the first set twice.
  DotSet* const row1Pass0 = setup->dotSetPass0[1] ? setup->dotSetPass0[1] : row0Pass0;
  DotSet* row1Pass1 = row1Pass0;
  if (setup->dotSetPass1[1]) {
    if (!CompareDotSetShapes(setup, 1)) return false;
    row1Pass1 = setup->dotSetPass1[1];
  }
  const struct {
    DotSet* set;
    int32_t row;
    int32_t pass;
  } binds[] = {{row0Pass0, 0, 0}, {row0Pass1, 0, 1}, {row1Pass0, 1, 0}, {row1Pass1, 1, 1}};
  // Within a row, pass 1 is bound after pass 0 and replaces its working copies, since the tables
  // are indexed by row and plane only. The slots keep both sets, from which each pass is built on
  // request.
  for (const auto& bind : binds) {
    if (!BindDotSetSlot(bank, bind.set, bind.row, bind.pass, kind, inks, pool)) return false;
  }
  return MakeLevelScreens(*stage, *setup->screenSets[0], inks, pool);
}

bool BindDotSetSlot(DotSetBank* bank, DotSet* set, int32_t modeRow, int32_t pass,
                    int32_t colourStageKind, const InkSetRecord* inks, MemoryPool* pool) {
  if (!bank || modeRow < 0 || modeRow >= kModeRows || pass < 0 || pass > 1) return false;
  // The slot is written before the remaining checks, so a null set or a missing ink record still
  // replaces what was there.
  bank->slots[DotSetSlot(pass, modeRow)] = set;
  if (!inks || inks->halftonePlaneCount == 0) return false;
  const int32_t count =
      inks->halftonePlaneCount < kMaxPlanes ? inks->halftonePlaneCount : kMaxPlanes;
  for (int32_t h = 0; h < count; ++h) {
    if (!set) return false;
    const int32_t plane = FindPlaneOfHalftonePlane(inks, h);
    if (plane < 0) return false;
    const auto p = static_cast<uint32_t>(plane);
    DotSeparationTable& working = bank->working[modeRow][h];
    uint64_t& words = bank->workingWords[modeRow][h];
    bank->toneKeys[modeRow][h].valid = false;  // its table is about to be replaced
    // The dense plane copy needs two tables per plane: the working one takes the shape of the
    // expanded set, the second that of the plain separation.
    if (colourStageKind != static_cast<int32_t>(kStageKindPlaneCopyDense)) {
      if (!CopyInto(set->separation, p, working, words, pool)) return false;
    } else {
      if (!CopyInto(set->expanded, p, working, words, pool)) return false;
      if (!CopyInto(set->separation, p, bank->secondWorking[modeRow][h],
                    bank->secondWords[modeRow][h], pool)) {
        return false;
      }
    }
  }
  return true;
}

bool SetToneTableCallback(HalftoneStage* stage, DvmFunc function, void* context) {
  if (!stage || !stage->bank) return false;
  stage->bank->function = function;
  // Removing the callback drops its context too, so the bank holds no pointer to a host object it
  // no longer calls.
  stage->bank->context = function ? context : nullptr;
  return true;
}

// Returns 0 on success. Every order index must have one or two switch layers on the line, and this
// is checked even without a callback. Each layer gives one pair: two inks with one and two layers
// fill pairs[0..1] and pairs[2..5], and count becomes 3.
uint32_t RequestToneTables(HalftoneStage* stage, int32_t orderCount, int32_t line) {
  const InkSetRecord* inks = stage->inks;
  uint32_t pairs[2 * kToneTablePairs] = {};
  uint32_t count = 0;
  for (int32_t j = 0; j < orderCount; ++j) {
    if (!inks->inkList || j >= inks->inkList->count || j >= kMaxPlanes) return 1;
    const int32_t layers = CountSwitchLayers(stage->switchTable, line, j);
    if (layers != 1 && layers != 2) return 1;
    for (int32_t k = 0; k < layers; ++k) {
      pairs[2 * count] = static_cast<uint32_t>(inks->inkList->ids[j]);
      pairs[2 * count + 1] =
          static_cast<uint32_t>(GetSwitchLayer(stage->switchTable, line, j, k).value);
      ++count;
    }
  }
  DotSetBank* bank = stage->bank;
  if (!bank) return 1;
  if (!bank->function) return 0;

  DvmRequest request = {count, 0, pairs, bank->tables};
  if (bank->function(bank->context, &request) != 0) return Fail(DotSetBankError::HostToneTables);
  // The host may answer fewer or more pairs, within the room it was given.
  if (request.pairCount > kToneTablePairs) return Fail(DotSetBankError::HostToneTables);
  bank->pairCount = static_cast<int32_t>(request.pairCount);
  // Pair j is stored at the same index as the host's table j, which is how PairTable gets from an
  // ink and switch value to its table.
  for (uint32_t j = 0; j < request.pairCount; ++j) {
    bank->inkIds[j] = pairs[2 * j];
    bank->switchValues[j] = pairs[2 * j + 1];
  }
  return 0;
}

namespace {

// The host's table for (ink, switch value) on this line, or null.
const uint32_t* PairTable(const DotSetBank& bank, uint32_t inkId, uint32_t switchValue) {
  const uint32_t ink = inkId & static_cast<uint32_t>(kHalftoneInkMask);
  for (int32_t j = 0; j < bank.pairCount && j < kToneTablePairs; ++j) {
    if (bank.inkIds[j] == ink && bank.switchValues[j] == switchValue) return bank.tables[j];
  }
  return nullptr;
}

}  // namespace

bool ApplyToneTableForPair(DotSetBank* bank, uint32_t inkId, uint32_t switchValue, int32_t modeRow,
                           int32_t pass) {
  if (!bank) return false;
  // Without a callback there is nothing to bend, which is success; with one, a pair the host did
  // not answer is a failure.
  if (!bank->function) return true;
  const uint32_t ink = inkId & static_cast<uint32_t>(kHalftoneInkMask);
  const uint32_t* table = PairTable(*bank, inkId, switchValue);
  if (!table || pass < 0 || pass > 1) return false;
  for (uint32_t i = 0; i < kToneTableSize; ++i) bank->work[i] = table[i] * kToneTableScale;
  DotSet* set = bank->slots[DotSetSlot(pass, modeRow)];
  if (!set || !set->curves) return false;
  // RelineariseForPlane reads these same curves, so the bending has to come before the table is
  // built.
  return ApplyToneTable(*set->curves, bank->work, static_cast<uint8_t>(ink));
}

// Refills the plane's table from the curves, scales it by density, converts its levels where the
// stage kind asks for it, and reduces its dot sizes. The result belongs to the bank: the next
// build for the same mode row and plane overwrites it, whatever the pass.
const DotSeparationTable* PrepareWorkingSeparationTable(DotSetBank* bank,
                                                        const WorkingRequest& request,
                                                        const InkSetRecord* inks) {
  const int32_t q = request.modeRow;
  const int32_t p = request.pass;
  if (!bank || !inks || p < 0 || p > 1 || q < 0 || q >= kModeRows) return nullptr;
  const auto inkByte = static_cast<uint8_t>(request.inkId & kHalftoneInkMask);
  const int32_t m = FindPlaneOfInk(inks, inkByte);
  const int32_t h = HalftonePlaneIndex(*inks, request.inkId);
  const int32_t order = FindOrderIndexOfInk(inks, inkByte);
  const int32_t orders = inks->OrderCount();
  const int32_t variant = GetInkVariantFlag(inks, static_cast<int32_t>(request.inkId));
  if (h < 0) return nullptr;

  DotSeparationTable& working = bank->working[q][h];
  // The dense plane copy re-linearises its 256-level table and expands it for 16-bit lines only.
  const bool dense = request.colourStageKind == static_cast<int32_t>(kStageKindPlaneCopyDense);
  DotSeparationTable& filled = dense ? bank->secondWorking[q][h] : working;
  DotSeparationTable* const result = dense && request.sampleBytes == 1 ? &filled : &working;
  const auto density = static_cast<int32_t>(request.density);
  // Without a callback, pass and density identify the finished table, so a repeated request
  // returns at once. With one, the curves may have been bent since, and BendAndPrepare does its
  // own comparison instead.
  if (!bank->function && bank->keys[q][h].pass == p && bank->keys[q][h].density == density) {
    return result;
  }

  const DotSet* set = bank->slots[DotSetSlot(p, q)];
  if (!set || !set->separation || !set->curves || m < 0 || m >= kMaxPlanes) return nullptr;
  const DotSeparationTable& source = set->separation->tables[m];
  // The working table still carries the last build's outcome, so its size count and column ids are
  // taken afresh from the bound set.
  working.sizes = source.sizes;
  for (uint32_t k = 0; k < kDotSizeColumns; ++k) working.sizeId[k] = source.sizeId[k];

  const uint64_t room = dense ? bank->secondWords[q][h] : bank->workingWords[q][h];
  // The buffer was sized at bind time, possibly from the other pass's set, so a source with more
  // amounts than that is refused rather than written past the end.
  if (!filled.amounts || source.AmountCount() > room) return nullptr;
  if (!RelineariseForPlane(filled.amounts, *set->curves, inkByte)) return nullptr;

  if (request.density != kFullDensity) {
    const uint64_t amounts = filled.AmountCount() < room ? filled.AmountCount() : room;
    for (uint64_t i = 0; i < amounts; ++i) {
      // At half of kFullDensity, for example, an amount of 200 becomes 100.
      filled.amounts[i] = filled.amounts[i] * request.density / kFullDensity;
    }
  }

  if (request.colourStageKind == static_cast<int32_t>(kStageKindGreyLevel)) {
    const LevelTable* levels = request.levelTable;
    // The bound on working.levels also limits how many entries the loop below writes to
    // levelColumn.
    if (!levels || !levels->entries || levels->levelCount == 0 || !set->expanded || order < 0 ||
        static_cast<uint32_t>(order) >= levels->inkCount || orders < 1 ||
        working.levels > kLevels256) {
      return nullptr;
    }
    // One ink's column of the grey-level table; a short table repeats its last row.
    for (uint32_t r = 0; r < working.levels; ++r) {
      bank->levelColumn[r] = LevelValue(*levels, r, static_cast<uint32_t>(order));
    }
    const LevelMap map = {bank->levelColumn, working.levels, 0, 1};
    DotSeparationSet& expanded = *set->expanded;
    // The set's expanded table serves as the scratch target, and the result is copied back so that
    // the caller still gets the bank's working table.
    if (!ResampleByLevelMap(working, static_cast<uint32_t>(m), map, expanded) ||
        !CopySeparationData(expanded.tables[m], working)) {
      return nullptr;
    }
  } else if (dense && result == &working) {
    DotSeparationSet* expanded = set->expanded;
    if (!expanded || !ExpandTo65535Levels(filled, static_cast<uint32_t>(m), *expanded) ||
        !CopySeparationData(expanded->tables[m], working)) {
      return nullptr;
    }
  }

  if (result->sizes == 3 || result->sizes == 5) {
    if (!AccumulateDotSizes(*result)) return nullptr;
  }
  if (variant < 0 || !ReduceToThreeSizes(*result, static_cast<uint32_t>(variant))) return nullptr;
  bank->keys[q][h] = {p, density};
  return result;
}

// The finished table is reused while pass, density and tone table are unchanged. There is one key
// per mode row and plane, so two switch values with different tables that alternate on a plane
// cause a rebuild each time.
const DotSeparationTable* BendAndPrepare(DotSetBank* bank, const WorkingRequest& request,
                                         uint32_t switchValue, const InkSetRecord* inks) {
  if (!bank || !inks) return nullptr;
  const int32_t h = HalftonePlaneIndex(*inks, request.inkId);
  const int32_t q = request.modeRow;
  ToneKey* key = h >= 0 && q >= 0 && q < kModeRows ? &bank->toneKeys[q][h] : nullptr;
  if (!bank->function) {
    if (key) key->valid = false;  // the table may be rebuilt from the unbent curve
    return PrepareWorkingSeparationTable(bank, request, inks);
  }
  const uint32_t* table = PairTable(*bank, request.inkId, switchValue);
  // The table's bytes are compared, not its address, because the host refills the same bank
  // storage for each request. The switch value is left out of the key: equal tables give equal
  // results.
  if (table && key && key->valid && key->pass == request.pass && key->density == request.density &&
      SameBytes(key->table, table, sizeof key->table)) {
    return key->result;
  }
  if (!ApplyToneTableForPair(bank, request.inkId, switchValue, q, request.pass)) return nullptr;
  const DotSeparationTable* result = PrepareWorkingSeparationTable(bank, request, inks);
  if (result && key) {
    key->valid = true;
    key->pass = request.pass;
    key->density = request.density;
    key->result = result;
    // A missing pair has already made ApplyToneTableForPair fail, so table is not null here. The
    // copy is needed because the next request may overwrite the original.
    memcpy(key->table, table, sizeof key->table);
  }
  return result;
}

}  // namespace zav

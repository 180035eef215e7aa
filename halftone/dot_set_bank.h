// The dot-set bank: what turns an ink level into dot amounts for the kernels. It holds the dot sets
// of both mode rows for lines of one and of two switch layers, a working dot-size table for every
// mode row and halftone plane, and the host's tone-table callback with the tables it last gave.
//
// Per line the host is asked for a 256-entry tone table for every (ink, switch value) pair; each
// table bends the plane's ink-amount curve, and the working table is re-linearised through it.
// Without a callback a working table is rebuilt only when the layer pass or the density asked of
// it changes, so the tables the host gave last stay in force after it unregisters.
#pragma once

#include <stdint.h>

#include "halftone/setup.h"
#include "halftone/stage.h"
#include "zav.h"

namespace zav {

struct LevelTable;

inline constexpr int kToneTablePairs = 24;  // two layers for each of twelve inks
inline constexpr int kDotSetSlots = 4;      // pass + 2 x mode row
// A host table value times this is a curve position.
inline constexpr uint32_t kToneTableScale = 16;

enum class DotSetBankError : uint32_t {
  HostToneTables = 10001,  // the callback failed, or answered more pairs than the request holds
};

// The layer pass and density of a working table's last build; {-1, -1} before the first.
struct WorkingKey {
  int32_t pass;
  int32_t density;
};

// What a working table was last built from under the host's tone tables: the same table bytes
// (the host may reuse an address), pass and density give the same working table again.
struct ToneKey {
  bool valid;
  int32_t pass;
  uint32_t density;
  const DotSeparationTable* result;
  uint32_t table[kToneTableSize];
};

struct DotSetBank {
  DvmFunc function;  // null: no callback registered
  void* context;
  int32_t pairCount;  // as the host last answered
  uint32_t inkIds[kToneTablePairs];
  uint32_t switchValues[kToneTablePairs];
  const uint32_t* tables[kToneTablePairs];  // written by the host: 256 values on a scale of 4096
  uint32_t work[kToneTableSize];            // the table being applied, times kToneTableScale
  DotSet* slots[kDotSetSlots];
  // Per mode row and halftone plane: the table the kernels read; for the dense plane copy also
  // the 256-level table it is expanded from.
  DotSeparationTable working[kModeRows][kMaxPlanes];
  DotSeparationTable secondWorking[kModeRows][kMaxPlanes];
  uint64_t workingWords[kModeRows][kMaxPlanes];  // room of the amounts blocks above
  uint64_t secondWords[kModeRows][kMaxPlanes];
  WorkingKey keys[kModeRows][kMaxPlanes];
  ToneKey toneKeys[kModeRows][kMaxPlanes];
  uint32_t levelColumn[kLevels256];  // one ink's column of the grey-level table
};

// A bank with no callback, empty slots and every key {-1, -1}.
DotSetBank* CreateDotSetBank(MemoryPool* pool);

constexpr int DotSetSlot(int32_t pass, int32_t modeRow) { return pass + 2 * modeRow; }

// Stores set in its slot and copies its tables into the mode row's working tables. False when a
// table cannot be copied.
bool BindDotSetSlot(DotSetBank* bank, DotSet* set, int32_t modeRow, int32_t pass,
                    int32_t colourStageKind, const InkSetRecord* inks, MemoryPool* pool);

// Asks the host for the tone tables of line: 0; 1 when the ink list, the switch layers or the bank
// are missing; or DotSetBankError::HostToneTables (recorded) when the host fails.
uint32_t RequestToneTables(HalftoneStage* stage, int32_t orderCount, int32_t line);

// Bends the ink's curve of slot (pass, mode row) through the host's table of (ink, value). False
// when the host gave no table for the pair. Without a callback nothing changes.
bool ApplyToneTableForPair(DotSetBank* bank, uint32_t inkId, uint32_t switchValue, int32_t modeRow,
                           int32_t pass);

struct WorkingRequest {
  uint32_t inkId;  // the halftone plane id, variant flag included
  int32_t modeRow;
  int32_t pass;
  uint32_t density;
  int32_t colourStageKind;
  uint32_t sampleBytes;          // of the plane lines
  const LevelTable* levelTable;  // the grey-level stage's, else null
};

// The dot-size table the kernels read for the plane: re-linearised through the ink's current
// curve, scaled by density, cumulated and cut to three sizes; resampled through the grey-level
// table, or expanded to 65535 levels for dense 16-bit plane copies. Null on failure.
const DotSeparationTable* PrepareWorkingSeparationTable(DotSetBank* bank,
                                                        const WorkingRequest& request,
                                                        const InkSetRecord* inks);

// The working table of a plane and layer on this line: the ink's curve bent through the host's
// tone table of (ink, switch value), when a callback is registered, and the table prepared from
// it. A table built from the same tone table bytes, pass and density is handed out again. Null on
// failure.
const DotSeparationTable* BendAndPrepare(DotSetBank* bank, const WorkingRequest& request,
                                         uint32_t switchValue, const InkSetRecord* inks);

}  // namespace zav

// Choosing the print-mode row that fits the host's output format for a document type.
#pragma once

#include <stdint.h>

#include "core/pool.h"
#include "resources/mode_table.h"
#include "zav.h"

namespace zav {

// The row chosen for one document-type pass, with the resource ids and texts it names.
struct SelectedMode {
  int32_t colorTableId;
  int32_t inkParamId;  // -1: none
  int32_t dotSeparationId;
  int32_t secondDotSeparationId;  // -1: none
  int32_t matrixIdTableId;
  int32_t offsetRecordId;
  char inkSetText[kModeTextSize];
  char microText[kModeTextSize];
  int32_t inkSetNumber;  // the host's value of the ink-set text
  // The gain pair the row expects of its colour table: the gain curve's parameters at levels 0 and
  // 255, of the colour or the mono columns as the ink set is.
  int32_t gainAt0;
  int32_t gainAt255;
};

enum class SelectionError : uint32_t {
  NoMatch = 4131,         // returned; NoMatchFirstPass or NoMatchSecondPass recorded
  SeveralMatches = 4132,  // returned; SeveralMatchesRecorded recorded
  NoSelectedMode = 4133,
  NullArgument = 4136,
  NoMatchFirstPass = 4151,
  SeveralMatchesRecorded = 4152,
  NoMatchSecondPass = 4153,
  SharingForbidden = 4154,
};

// Fields of a row as the selection reads them, by the colour flag (ink set not 0).
enum class ModeRowField : int32_t {
  ColorTableId = 1,
  InkParamId = 2,
  DotSeparationId = 3,
  SecondDotSeparationId = 4,
  MatrixIdTableId = 5,
  OffsetRecordId = 6,
  InkSetNumber = 9,
  Dbg0 = 10,
  Dbg255 = 11,
};

struct ModeRowView {
  const ModeTableRow* row;
  bool colour;
};
int32_t GetModeRowField(ModeRowView view, ZAV_ToIntegerFn toInteger, ModeRowField field);

// Whether the row fits the output format for the document type docType.
bool ModeRowMatches(const ModeTableRow& row, const OutputFormat& output, int32_t docType);

// A new SelectedMode of the first row that fits output (its docType word is the pass value), or
// null. occurrence is always 1: the first match.
SelectedMode* SelectModeRow(const ModeTable& table, const OutputFormat& output, uint32_t occurrence,
                            MemoryPool* pool, ZAV_CopyStringFn copyString,
                            ZAV_ToIntegerFn toInteger);

}  // namespace zav

// The print-mode table: a text resource whose rows name, for one combination of media, subtype,
// halftone mode, resolutions, output mode and document type, the resources to load and a few
// values. Media, halftone modes and document types are written as names; the table's name lists
// turn them into the index numbers of the host's output format.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

inline constexpr uint32_t kModeTableId = 0;
// Texts of a row (and of a selected mode) hold at most 31 characters and their terminator.
inline constexpr uint32_t kModeTextSize = 32;

enum class ModeTableError : uint32_t {
  ParseBuffers = 3100,  // returned only
  Columns = 4200,       // returned only: a line that does not normalise, or a failed split
  NoTable = 4201,       // returned only, by the parameter set's release
  TooManyLineEnds = 4251,
  TooManyWords = 4252,  // column-name line, list A or a row
  TooManyMediaNames = 4253,
  TooManyDocTypeNames = 4254,
};

// One row; numeric and name fields are -1 where the column is absent or the word does not read.
struct ModeTableRow {
  int32_t colorTableId;            // "CMM-ID"
  int32_t inkParamId;              // "INK-ID"
  int32_t colourDotSeparationId;   // "cSMB-ID"
  int32_t monoDotSeparationId;     // "mSMB-ID"
  int32_t dotSeparationId;         // "SMB-ID"
  int32_t secondDotSeparationId;   // "bSMB-ID"
  int32_t matrixIdTableId;         // "qivo_dither"
  int32_t offsetRecordId;          // "qivo_vinfo"
  char inkSetText[kModeTextSize];  // "ink_set"
  char microText[kModeTextSize];   // "Micro"
  int32_t halftone;                // "Halftone": index in list A
  int32_t media;                   // "media": index in list B, plus its start index
  int32_t hRes;                    // "H-RES"
  int32_t vRes;                    // "V-RES"
  int32_t colourDocType;           // "DocType": index in list C
  int32_t monoDocType;             // "DocType": index in list D
  int32_t subType;                 // "subType"
  int32_t outBit;                  // "OUT_BIT"
  int32_t colourDbg0;              // "cDbG0"
  int32_t colourDbg255;            // "cDbG255"
  int32_t monoDbg0;                // "mDbg0"
  int32_t monoDbg255;              // "mDbg255"
};
static_assert(sizeof(ModeTableRow) == 36 * 4);

struct ModeTable {
  ModeTableRow* rows;
  int32_t rowCount;
};

struct ModeTableCallbacks {
  ZAV_CompareStringsFn compareStrings;
  ZAV_CopyStringFn copyString;
  ZAV_ToIntegerFn toInteger;
  ZAV_StringLengthFn stringLength;
};

// Parses the text (read up to its first 0 byte or the end of the resource) into rows. Null for an
// invalid table; the codes above say why where the cause has one. Blocks taken before a failure
// are freed.
ModeTable* ParseModeTable(Bytes text, MemoryPool* pool, const ModeTableCallbacks& callbacks);

// The value of a text of digits (leading blanks aside), or -1 for a null text or any other
// character.
int32_t ParseDecimalField(const char* text, ZAV_ToIntegerFn toInteger);

}  // namespace zav

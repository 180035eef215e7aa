/*
 * Finds the mode table row that equals the host's output format and copies what it names into a
 * new SelectedMode. SelectModeRow tests rows in table order with ModeRowMatches, then reads each
 * field through GetModeRowField. Whether the ink set is colour affects both steps: it picks the
 * document type column to compare, and later the dot-separation and gain columns to read.
 */
#include "resources/mode_selection.h"

namespace zav {
namespace {

// Row fields are signed and hold -1 where the text gave no number or name, so the host's words are
// compared as signed too.
int32_t Word(uint32_t value) { return static_cast<int32_t>(value); }

// A colour ink set (any but 0) reads the colour document types and DbG values of a row.
bool IsColour(const OutputFormat& output) { return output.inkSet != 0; }

// Takes no length: the text must fit kModeTextSize with its terminator, which the table parser
// ensures by leaving longer texts empty.
void CopyText(char* out, const char* text, ZAV_CopyStringFn copyString) {
  out[0] = 0;
  copyString(out, text);
}

}  // namespace

int32_t GetModeRowField(ModeRowView view, ZAV_ToIntegerFn toInteger, ModeRowField field) {
  if (!view.row) return -1;
  const ModeTableRow& row = *view.row;
  switch (field) {
    case ModeRowField::ColorTableId:
      return row.colorTableId;
    case ModeRowField::InkParamId:
      return row.inkParamId;
    case ModeRowField::DotSeparationId:
      // An id of 1 or more in the common column overrides the colour and mono columns; 0 or -1
      // falls through to the one for the ink set.
      if (row.dotSeparationId >= 1) return row.dotSeparationId;
      return view.colour ? row.colourDotSeparationId : row.monoDotSeparationId;
    case ModeRowField::SecondDotSeparationId:
      // 0 is turned into -1 here, so callers have a single value for none.
      return row.secondDotSeparationId >= 1 ? row.secondDotSeparationId : -1;
    case ModeRowField::MatrixIdTableId:
      return row.matrixIdTableId;
    case ModeRowField::OffsetRecordId:
      return row.offsetRecordId;
    case ModeRowField::InkSetNumber:
      return toInteger(row.inkSetText);
    case ModeRowField::Dbg0:
      return view.colour ? row.colourDbg0 : row.monoDbg0;
    case ModeRowField::Dbg255:
      return view.colour ? row.colourDbg255 : row.monoDbg255;
  }
  // Reached only for a number that is not one of the enumerators, such as 7.
  return -1;
}

bool ModeRowMatches(const ModeTableRow& row, const OutputFormat& output, int32_t docType) {
  const int32_t rowDocType = IsColour(output) ? row.colourDocType : row.monoDocType;
  return row.media == Word(output.media) && row.subType == Word(output.subType) &&
         row.halftone == Word(output.halftone) && row.hRes == Word(output.hRes) &&
         row.vRes == Word(output.vRes) && row.outBit == Word(output.outBit) &&
         rowDocType == docType;
}

SelectedMode* SelectModeRow(const ModeTable& table, const OutputFormat& output, uint32_t occurrence,
                            MemoryPool* pool, ZAV_CopyStringFn copyString,
                            ZAV_ToIntegerFn toInteger) {
  if (!table.rows || occurrence < 1) return nullptr;
  const ModeTableRow* found = nullptr;
  uint32_t seen = 0;
  // The count rises only for rows that match, because && skips it otherwise. With matches at rows
  // 1 and 4, occurrence 2 selects row 4.
  for (int32_t r = 0; r < table.rowCount && !found; ++r)
    if (ModeRowMatches(table.rows[r], output, Word(output.docType)) && ++seen == occurrence)
      found = &table.rows[r];
  if (!found) return nullptr;

  // Allocated only once a row is found. Null therefore means either no match or no memory, and no
  // code is recorded here to tell them apart.
  SelectedMode* mode = New<SelectedMode>(pool);
  if (!mode) return nullptr;
  const ModeRowView view{found, IsColour(output)};
  const auto field = [&](ModeRowField f) { return GetModeRowField(view, toInteger, f); };
  mode->colorTableId = field(ModeRowField::ColorTableId);
  mode->inkParamId = field(ModeRowField::InkParamId);
  mode->dotSeparationId = field(ModeRowField::DotSeparationId);
  mode->secondDotSeparationId = field(ModeRowField::SecondDotSeparationId);
  mode->matrixIdTableId = field(ModeRowField::MatrixIdTableId);
  mode->offsetRecordId = field(ModeRowField::OffsetRecordId);
  mode->inkSetNumber = field(ModeRowField::InkSetNumber);
  mode->gainAt0 = field(ModeRowField::Dbg0);
  mode->gainAt255 = field(ModeRowField::Dbg255);
  // The texts are copied rather than pointed to, so the selection keeps no reference to the row.
  CopyText(mode->inkSetText, found->inkSetText, copyString);
  CopyText(mode->microText, found->microText, copyString);
  return mode;
}

}  // namespace zav

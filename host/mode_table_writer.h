// Writer of print-mode tables: the text resource (id 0, kind 0) whose rows name the resources of
// each print mode, from a readable description of its rows and name lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav::host {

// The column keys in the order the writer puts them in the column-name line.
extern const std::vector<std::string> kModeTableColumns;

// One print mode. Names are written as they stand and must be in their lists to be found; ids and
// numbers of -1 are written as "-1", which the engine reads as absent.
struct ModeRow {
  int32_t colorTableId = 1;            // "CMM-ID"
  int32_t inkParamId = -1;             // "INK-ID"
  int32_t colourDotSeparationId = 2;   // "cSMB-ID"
  int32_t monoDotSeparationId = 2;     // "mSMB-ID"
  int32_t dotSeparationId = -1;        // "SMB-ID"
  int32_t secondDotSeparationId = -1;  // "bSMB-ID"
  int32_t matrixIdTableId = 5;         // "qivo_dither"
  int32_t offsetRecordId = 7;          // "qivo_vinfo"
  std::string inkSet = "1";            // "ink_set": its value replaces output code 0
  std::string micro = "normal";        // "Micro"
  std::string halftone = "screen";     // "Halftone": a name of list A
  std::string media = "plain";         // "media": a name of list B
  int32_t hRes = 360;
  int32_t vRes = 360;
  std::string docType = "text";  // "DocType": a name of list C or D
  int32_t subType = 0;
  int32_t outBit = 1;
  int32_t colourDbg0 = -1;
  int32_t colourDbg255 = -1;
  int32_t monoDbg0 = -1;
  int32_t monoDbg255 = -1;
};

struct ModeTableDescription {
  std::string version = "5100";  // the digits after "//"
  std::vector<ModeRow> rows;
  // List A: halftone mode names; a name's position is the output format's halftone index.
  std::vector<std::string> halftones = {"screen"};
  // List B: media names. With mediaStart >= 1 it is written first and the first name has that
  // index.
  int32_t mediaStart = 0;
  std::vector<std::string> media = {"plain"};
  std::vector<std::string> colourDocTypes = {"text"};  // list C
  std::vector<std::string> monoDocTypes = {"text"};    // list D
};

// The text with CR LF line ends, a 0 byte not included.
std::string WriteModeTableText(const ModeTableDescription& description);
std::vector<uint8_t> WriteModeTable(const ModeTableDescription& description);

// Joins lines with CR LF after each, for hand-made texts.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace zav::host

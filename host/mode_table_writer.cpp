/*
 * Builds the mode table as lines of text: a version line, a title, the tab-separated column names,
 * one line per row, a closing "//" and four lines of space-separated names. Words are joined
 * without quoting or escaping, so a tab in a row's name or a space in a listed name would split it
 * in two.
 */
#include "host/mode_table_writer.h"

namespace zav::host {

// RowWords must return its values in this same order, since nothing but the position ties a value
// to its column.
const std::vector<std::string> kModeTableColumns = {
    "CMM-ID",     "INK-ID",  "cSMB-ID", "mSMB-ID",  "SMB-ID",  "bSMB-ID", "qivo_dither",
    "qivo_vinfo", "ink_set", "Micro",   "Halftone", "media",   "H-RES",   "V-RES",
    "DocType",    "subType", "OUT_BIT", "cDbG0",    "cDbG255", "mDbg0",   "mDbg255"};

namespace {

// An empty list gives an empty line, so the name lists after it still keep their line positions.
std::string Joined(const std::vector<std::string>& words, char separator) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) line += separator;
    line += words[i];
  }
  return line;
}

std::vector<std::string> RowWords(const ModeRow& row) {
  const auto n = [](int32_t value) { return std::to_string(value); };
  return {n(row.colorTableId),
          n(row.inkParamId),
          n(row.colourDotSeparationId),
          n(row.monoDotSeparationId),
          n(row.dotSeparationId),
          n(row.secondDotSeparationId),
          n(row.matrixIdTableId),
          n(row.offsetRecordId),
          row.inkSet,
          row.micro,
          row.halftone,
          row.media,
          n(row.hRes),
          n(row.vRes),
          row.docType,
          n(row.subType),
          n(row.outBit),
          n(row.colourDbg0),
          n(row.colourDbg255),
          n(row.monoDbg0),
          n(row.monoDbg255)};
}

}  // namespace

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string WriteModeTableText(const ModeTableDescription& description) {
  std::vector<std::string> lines = {"//" + description.version, "print modes",
                                    Joined(kModeTableColumns, '\t')};
  for (const ModeRow& row : description.rows) lines.push_back(Joined(RowWords(row), '\t'));
  lines.push_back("//");
  lines.push_back(Joined(description.halftones, ' '));
  std::vector<std::string> media = description.media;
  // The start index goes in as an ordinary first word: 3 with the single name "plain" gives the
  // line "3 plain".
  if (description.mediaStart >= 1)
    media.insert(media.begin(), std::to_string(description.mediaStart));
  lines.push_back(Joined(media, ' '));
  lines.push_back(Joined(description.colourDocTypes, ' '));
  lines.push_back(Joined(description.monoDocTypes, ' '));
  return CrLfLines(lines);
}

std::vector<uint8_t> WriteModeTable(const ModeTableDescription& description) {
  const std::string text = WriteModeTableText(description);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace zav::host

#include "resources/mode_table.h"

#include "core/last_error.h"

namespace zav {
namespace {

// Layout of the text: a version line "//<digits>", an ignored line, the column-name line, the rows,
// a closing "//" line, then name lists A (halftone modes), B (media, may continue over lines that
// end with "@"), C (colour document types) and D (mono document types). Lines end with CR LF.
constexpr uint32_t kMaxLineEnds = 2048;
constexpr uint32_t kLineStarts = kMaxLineEnds + 1;
constexpr uint32_t kLastSearchedLine = 2047;
constexpr int kMaxVersionDigits = 15;

constexpr uint32_t kLineBufferSize = 1024;
constexpr uint32_t kMediaBufferSize = 20480;
// A normalised text keeps two zero bytes after it: the split may move a final "@" one place on.
constexpr uint32_t kTerminators = 2;

// Word limits of a split, the list's capacity included: at most limit - 1 words.
constexpr uint32_t kRowWordLimit = 64;
constexpr uint32_t kMediaWordLimit = 256;
constexpr uint32_t kDocTypeWordLimit = 36;

enum Column : int {
  kCmmId,
  kInkId,
  kColourSmbId,
  kMonoSmbId,
  kSmbId,
  kSecondSmbId,
  kQivoDither,
  kQivoVinfo,
  kInkSetColumn,
  kMicroColumn,
  kHalftoneColumn,
  kMediaColumn,
  kHResColumn,
  kVResColumn,
  kDocTypeColumn,
  kSubTypeColumn,
  kOutBitColumn,
  kColourDbg0,
  kColourDbg255,
  kMonoDbg0,
  kMonoDbg255,
  kColumnCount
};
constexpr const char* kColumnKeys[kColumnCount] = {
    "CMM-ID",     "INK-ID",  "cSMB-ID", "mSMB-ID",  "SMB-ID",  "bSMB-ID", "qivo_dither",
    "qivo_vinfo", "ink_set", "Micro",   "Halftone", "media",   "H-RES",   "V-RES",
    "DocType",    "subType", "OUT_BIT", "cDbG0",    "cDbG255", "mDbg0",   "mDbg255"};

using ColumnMap = int32_t[kColumnCount];

struct TextBuffer {
  char* data;
  uint32_t size;
};

enum Buffer : int {
  kRowBuffer,
  kHalftoneBuffer,
  kMediaBuffer,
  kColourDocBuffer,
  kMonoDocBuffer,
  kBufferCount
};
constexpr uint32_t kBufferSizes[kBufferCount] = {kLineBufferSize, kLineBufferSize, kMediaBufferSize,
                                                 kLineBufferSize, kLineBufferSize};

// The words of a split text; pointers into its buffer.
template <uint32_t Limit>
struct WordList {
  const char* words[Limit];
  int32_t count;

  const char* operator[](int32_t i) const { return i >= 0 && i < count ? words[i] : nullptr; }
};

// The text runs to its first 0 byte or the end of the resource, whichever comes first.
class Lines {
 public:
  Lines(const char* text, const char* end, const uint64_t* starts, uint32_t count)
      : text_(text), end_(end), starts_(starts), count_(count) {}

  // Line k, or null when the text has no such line.
  const char* At(uint32_t k) const { return k < count_ ? text_ + starts_[k] : nullptr; }
  const char* end() const { return end_; }
  bool BeginsWithComment(uint32_t k) const {
    const char* line = At(k);
    return line && end_ - line >= 2 && line[0] == '/' && line[1] == '/';
  }

 private:
  const char* text_;
  const char* end_;
  const uint64_t* starts_;
  uint32_t count_;
};

// Records where each line begins. False for a bare LF or CR, or too many line ends.
bool FindLineStarts(const char* text, const char* end, uint64_t* starts, uint32_t* count) {
  uint32_t n = 0;
  starts[n++] = 0;
  for (const char* p = text; p < end; ++p) {
    if (*p == '\n') return false;
    if (*p != '\r') continue;
    if (p + 1 >= end || p[1] != '\n') return false;
    if (n == kLineStarts) {
      RecordError(CodeOf(ModeTableError::TooManyLineEnds));
      return false;
    }
    ++p;
    starts[n++] = static_cast<uint64_t>(p + 1 - text);
  }
  *count = n;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The line from `line` to its CR, with leading blanks dropped, runs of blanks made one and a
// trailing blank dropped, into the buffer with its two terminators. The length, or -1 for a line
// that does not end in CR LF or does not fit.
int32_t NormalizeLine(const char* line, const char* end, TextBuffer out) {
  if (!line || out.size < kTerminators) return -1;
  const uint32_t room = out.size - kTerminators;
  uint32_t length = 0;
  bool blank = false;
  const char* p = line;
  while (p < end && IsBlank(*p)) ++p;
  for (;; ++p) {
    if (p >= end) return -1;
    if (*p == '\r') break;
    if (IsBlank(*p)) {
      blank = true;
      continue;
    }
    const uint32_t needed = blank ? 2 : 1;
    if (needed > room - length) return -1;
    if (blank) out.data[length++] = ' ';
    out.data[length++] = *p;
    blank = false;
  }
  out.data[length] = 0;
  out.data[length + 1] = 0;
  return static_cast<int32_t>(length);
}

template <uint32_t Limit>
bool AddWord(WordList<Limit>& list, const char* word) {
  if (static_cast<uint32_t>(list.count) == Limit - 1) return false;
  list.words[list.count++] = word;
  return true;
}

// Splits a normalised text in place at its single blanks; two blanks in a row give an empty word.
// A final "@" is split off as a word of its own (a lone "@" already is one). The word count, or -1
// for more than Limit - 1 words.
template <uint32_t Limit>
int32_t SplitWords(char* text, WordList<Limit>& list) {
  list.count = 0;
  if (text[0] == 0) return 0;
  char* word = text;
  char* p = text;
  for (;; word = p) {
    if (!AddWord(list, word)) return -1;
    while (*p != 0 && *p != ' ') ++p;
    if (*p == 0) break;
    *p++ = 0;
  }
  const uint64_t length = static_cast<uint64_t>(p - word);
  if (length > 1 && word[length - 1] == '@') {
    // The text's second terminator makes room for the moved "@".
    word[length - 1] = 0;
    word[length] = '@';
    word[length + 1] = 0;
    if (!AddWord(list, word + length)) return -1;
  }
  return list.count;
}

template <uint32_t Limit>
int32_t FindWordIndex(const WordList<Limit>& words, ZAV_CompareStringsFn compare, const char* key) {
  for (int32_t i = 0; i < words.count; ++i)
    if (compare(words.words[i], key) == 0) return i;
  return -1;
}

// Position of the first name equal to word, counted from `first`, plus base; -1 for a null word,
// an empty list or no match.
template <uint32_t Limit>
int32_t FindNameIndex(const char* word, const WordList<Limit>& names, int32_t first, int32_t base,
                      ZAV_CompareStringsFn compare) {
  if (!word) return -1;
  for (int32_t i = first; i < names.count; ++i)
    if (compare(word, names.words[i]) == 0) {
      // Wraps like the 32-bit sum it is; a base that large comes from a damaged list and only
      // makes the name unmatchable.
      return static_cast<int32_t>(static_cast<uint32_t>(i - first) + static_cast<uint32_t>(base));
    }
  return -1;
}

// The version line is the first of lines 0..2047 that begins with "//"; its number is the run of
// digits after it. Only its position is used.
bool FindVersionLine(const Lines& lines, uint32_t* index, ZAV_ToIntegerFn toInteger) {
  for (uint32_t k = 0; k <= kLastSearchedLine; ++k) {
    if (!lines.At(k)) return false;
    if (!lines.BeginsWithComment(k)) continue;
    char digits[kMaxVersionDigits + 1] = {};
    const char* p = lines.At(k) + 2;
    int n = 0;
    for (; p < lines.end() && IsDigit(*p); ++p) {
      if (n == kMaxVersionDigits) return false;
      digits[n++] = *p;
    }
    if (toInteger(digits) < 0) return false;
    *index = k;
    return true;
  }
  return false;
}

uint32_t MapModeTableColumns(const Lines& lines, uint32_t k, TextBuffer buffer, ColumnMap map,
                             ZAV_CompareStringsFn compare) {
  if (NormalizeLine(lines.At(k), lines.end(), buffer) < 0) return CodeOf(ModeTableError::Columns);
  WordList<kRowWordLimit> keys;
  if (SplitWords(buffer.data, keys) < 0) {
    RecordError(CodeOf(ModeTableError::TooManyWords));
    return CodeOf(ModeTableError::Columns);
  }
  for (int c = 0; c < kColumnCount; ++c) map[c] = FindWordIndex(keys, compare, kColumnKeys[c]);
  return 0;
}

struct NameLists {
  WordList<kRowWordLimit> halftones;
  WordList<kMediaWordLimit> media;
  WordList<kDocTypeWordLimit> colourDocTypes;
  WordList<kDocTypeWordLimit> monoDocTypes;
};

void CopyRowText(char* out, const char* word, const ModeTableCallbacks& callbacks) {
  out[0] = 0;
  if (word && callbacks.stringLength(word) < kModeTextSize) callbacks.copyString(out, word);
}

void ParseModeRow(const WordList<kRowWordLimit>& words, const ColumnMap map, ModeTableRow& row,
                  const NameLists& lists, const ModeTableCallbacks& callbacks) {
  const auto word = [&](int column) { return words[map[column]]; };
  const auto number = [&](int column) {
    return ParseDecimalField(word(column), callbacks.toInteger);
  };
  const auto compare = callbacks.compareStrings;

  // A first media word of n >= 1 is the index of the next word, not a name.
  const int32_t mediaStart = ParseDecimalField(lists.media[0], callbacks.toInteger);

  row.colorTableId = number(kCmmId);
  row.inkParamId = number(kInkId);
  row.colourDotSeparationId = number(kColourSmbId);
  row.monoDotSeparationId = number(kMonoSmbId);
  row.dotSeparationId = number(kSmbId);
  row.secondDotSeparationId = number(kSecondSmbId);
  row.matrixIdTableId = number(kQivoDither);
  row.offsetRecordId = number(kQivoVinfo);
  row.hRes = number(kHResColumn);
  row.vRes = number(kVResColumn);
  row.subType = number(kSubTypeColumn);
  row.outBit = number(kOutBitColumn);
  row.colourDbg0 = number(kColourDbg0);
  row.colourDbg255 = number(kColourDbg255);
  row.monoDbg0 = number(kMonoDbg0);
  row.monoDbg255 = number(kMonoDbg255);
  row.halftone = FindNameIndex(word(kHalftoneColumn), lists.halftones, 0, 0, compare);
  row.media = mediaStart >= 1
                  ? FindNameIndex(word(kMediaColumn), lists.media, 1, mediaStart, compare)
                  : FindNameIndex(word(kMediaColumn), lists.media, 0, 0, compare);
  row.colourDocType = FindNameIndex(word(kDocTypeColumn), lists.colourDocTypes, 0, 0, compare);
  row.monoDocType = FindNameIndex(word(kDocTypeColumn), lists.monoDocTypes, 0, 0, compare);
  CopyRowText(row.inkSetText, word(kInkSetColumn), callbacks);
  CopyRowText(row.microText, word(kMicroColumn), callbacks);
}

uint32_t ParseModeRows(const Lines& lines, uint32_t first, uint32_t count, TextBuffer buffer,
                       const ColumnMap map, ModeTableRow* rows, const NameLists& lists,
                       const ModeTableCallbacks& callbacks) {
  for (uint32_t i = 0; i < count; ++i) {
    if (NormalizeLine(lines.At(first + i), lines.end(), buffer) < 0)
      return CodeOf(ModeTableError::Columns);
    WordList<kRowWordLimit> words;
    if (SplitWords(buffer.data, words) < 0) {
      RecordError(CodeOf(ModeTableError::TooManyWords));
      return CodeOf(ModeTableError::Columns);
    }
    ParseModeRow(words, map, rows[i], lists, callbacks);
  }
  return 0;
}

// Normalises a name-list line into the buffer and splits it. False for a line that does not
// normalise (no code) or too many names (the code given).
template <uint32_t Limit>
bool ReadNameList(const char* line, const char* end, TextBuffer buffer, WordList<Limit>& names,
                  ModeTableError tooMany) {
  if (NormalizeLine(line, end, buffer) < 0) return false;
  if (SplitWords(buffer.data, names) >= 0) return true;
  RecordError(CodeOf(tooMany));
  return false;
}

// List B: each normalised line that ends with "@" continues on the next one, the "@" read as a
// blank. *next is the line after its last line.
bool ReadMediaList(const Lines& lines, uint32_t k, TextBuffer buffer,
                   WordList<kMediaWordLimit>& names, uint32_t* next) {
  TextBuffer cursor = buffer;
  int32_t length = NormalizeLine(lines.At(k), lines.end(), cursor);
  while (length > 0 && cursor.data[length - 1] == '@') {
    cursor.data[length - 1] = ' ';
    cursor.data += length;
    cursor.size -= static_cast<uint32_t>(length);
    length = NormalizeLine(lines.At(++k), lines.end(), cursor);
  }
  if (length < 0) return false;
  *next = k + 1;
  if (SplitWords(buffer.data, names) >= 0) return true;
  RecordError(CodeOf(ModeTableError::TooManyMediaNames));
  return false;
}

}  // namespace

int32_t ParseDecimalField(const char* text, ZAV_ToIntegerFn toInteger) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ') ++p;
  for (; *p; ++p)
    if (!IsDigit(*p)) return -1;
  return toInteger(text);
}

ModeTable* ParseModeTable(Bytes resource, MemoryPool* pool, const ModeTableCallbacks& callbacks) {
  if (!resource) return nullptr;
  const char* text = reinterpret_cast<const char*>(resource.data());
  const char* end = text;
  while (end < text + resource.size() && *end) ++end;

  Owned<uint64_t> starts = NewOwnedArray<uint64_t>(pool, kLineStarts);
  if (!starts) return nullptr;
  Owned<char> buffers[kBufferCount];
  TextBuffer buffer[kBufferCount];
  for (int b = 0; b < kBufferCount; ++b) {
    buffers[b] = NewOwnedArray<char>(pool, kBufferSizes[b]);
    if (!buffers[b]) return nullptr;  // ParseBuffers to a caller that wanted it; nothing recorded
    buffer[b] = {buffers[b].get(), kBufferSizes[b]};
  }

  uint32_t lineCount = 0;
  if (!FindLineStarts(text, end, starts.get(), &lineCount)) return nullptr;
  const Lines lines(text, end, starts.get(), lineCount);

  uint32_t version = 0;
  if (!FindVersionLine(lines, &version, callbacks.toInteger)) return nullptr;
  ColumnMap map;
  if (MapModeTableColumns(lines, version + 2, buffer[kRowBuffer], map, callbacks.compareStrings))
    return nullptr;

  const uint32_t firstRow = version + 3;
  uint32_t closing = firstRow;
  while (closing < kLastSearchedLine && lines.At(closing) && !lines.BeginsWithComment(closing))
    ++closing;
  if (closing >= kLastSearchedLine || !lines.At(closing)) return nullptr;

  NameLists lists;
  uint32_t next = 0;
  if (!ReadNameList(lines.At(closing + 1), end, buffer[kHalftoneBuffer], lists.halftones,
                    ModeTableError::TooManyWords) ||
      !ReadMediaList(lines, closing + 2, buffer[kMediaBuffer], lists.media, &next) ||
      !ReadNameList(lines.At(next), end, buffer[kColourDocBuffer], lists.colourDocTypes,
                    ModeTableError::TooManyDocTypeNames) ||
      !ReadNameList(lines.At(next + 1), end, buffer[kMonoDocBuffer], lists.monoDocTypes,
                    ModeTableError::TooManyDocTypeNames))
    return nullptr;

  const uint32_t rowCount = closing - firstRow;
  Owned<ModeTableRow> rows = NewOwnedArray<ModeTableRow>(pool, rowCount);
  if (!rows) return nullptr;
  if (ParseModeRows(lines, firstRow, rowCount, buffer[kRowBuffer], map, rows.get(), lists,
                    callbacks))
    return nullptr;

  for (Owned<char>& b : buffers) b.Reset();
  starts.Reset();
  ModeTable* table = New<ModeTable>(pool);
  if (!table) return nullptr;
  table->rows = rows.Release();
  table->rowCount = static_cast<int32_t>(rowCount);
  return table;
}

}  // namespace zav

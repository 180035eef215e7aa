/*
 * Resolves two small keys and two mode names to a table of values, then reads the values of one
 * ink's dot level from it. OpenInkValueDirectory checks the name lists, the key table and every
 * value table up front, and the later lookups depend on those checks. FindDirectoryEntry turns the
 * names into value bytes through FindNameValue and scans the key table in stored order.
 * ReadInkValueList takes the view it returns and works out the row from the ink set's processing
 * order. The views all refer to the resource's own bytes, so nothing is copied until values reach
 * the caller's list.
 */
#include "resources/ink_value_directory.h"

#include "core/last_error.h"

namespace zav {
namespace {

constexpr uint64_t kVersionOffset = 8;
constexpr uint64_t kMicroNamesOffset = 16;
constexpr uint64_t kInkSetNamesOffset = 20;
constexpr uint64_t kKeyTableOffset = 24;
constexpr uint64_t kHeaderSize = 28;
constexpr int16_t kOneByteVersion = 2;
constexpr int16_t kTwoByteVersion = 3;
constexpr uint64_t kKeyEntrySize = 8;
constexpr uint64_t kKeyBytes = 4;  // key 1, key 2 and the two name values
constexpr uint64_t kValueTableHeader = 2;

// Name list entries: {u8 length n, n text bytes, u8 value}.
struct NameEntry {
  uint64_t at;  // offset of the length byte in the list
  uint32_t length;
  uint8_t value;
};

// Walks a name list entry by entry. It stops at an entry that does not fit the list, so a list
// checked at opening is walked whole.
class NameCursor {
 public:
  // Byte 0 of a list is its entry count, which is why at_ starts at 1.
  explicit NameCursor(Bytes list) : list_(list), left_(list.U8(0)) {}

  bool Next(NameEntry& entry) {
    if (left_ == 0) return false;
    const uint32_t length = list_.U8(at_);
    // The 2 extra bytes are the length byte and the value byte. An entry at 1 with 3 text bytes
    // takes 5 bytes, so the next one begins at 6.
    if (!list_.Holds(at_, length + 2u)) return false;
    entry = NameEntry{at_, length, list_.U8(at_ + 1 + length)};
    at_ += length + 2u;
    --left_;
    return true;
  }
  // Next returns false both at the end and at an entry that does not fit; only a count of 0 left
  // tells the two apart.
  bool AtEnd() const { return left_ == 0; }

 private:
  Bytes list_;
  uint32_t left_;
  uint64_t at_ = 1;
};

bool NamesFit(Bytes list) {
  if (!list.Holds(0, 1)) return false;
  NameCursor cursor(list);
  NameEntry entry{};
  while (cursor.Next(entry)) {
  }
  return cursor.AtEnd();
}

// Entries are compared as their length byte and text. Where the first entry's bytes would run past
// the list from the second, the lengths differ, so the two are unequal without asking.
bool HasDuplicateName(Bytes list, ZAV_CompareFn compare) {
  NameCursor outer(list);
  NameEntry first{};
  while (outer.Next(first)) {
    // Copying the cursor starts the inner walk just after the first entry, so each pair is
    // compared once.
    NameCursor inner = outer;
    NameEntry second{};
    const uint64_t size = first.length + 1u;
    while (inner.Next(second)) {
      if (list.Holds(second.at, size) && compare(list.data() + first.at, list.data() + second.at,
                                                 static_cast<uint32_t>(size)) == 0) {
        return true;
      }
    }
  }
  return false;
}

// Byte 0 is the row count and byte 1 the values per row. 10 rows of 4 two-byte values give 2 + 10
// * 4 * 2 = 82 bytes.
uint64_t ValueTableSize(Bytes table, uint32_t valueWidth) {
  return kValueTableHeader + uint64_t{table.U8(0)} * table.U8(1) * valueWidth;
}

// The key table, and every value table it points at, lie inside the resource.
bool KeysFit(Bytes resource, Bytes keys, uint32_t valueWidth) {
  if (!keys.Holds(0, 1)) return false;
  const uint32_t count = keys.U8(0);
  if (!keys.Holds(1, count * kKeyEntrySize)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const Bytes table = resource.From(keys.U32(1 + i * kKeyEntrySize + kKeyBytes));
    if (!table.Holds(0, ValueTableSize(table, valueWidth))) return false;
  }
  return true;
}

// Compares only the four key bytes, so entries may share a value table. The any-name mark counts
// as an ordinary byte here: an entry with 255 and one with a specific name value can coexist, and
// their order decides which is found.
bool HasDuplicateKey(Bytes keys, ZAV_CompareFn compare) {
  const uint32_t count = keys.U8(0);
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t j = i + 1; j < count; ++j) {
      const uint8_t* first = keys.data() + 1 + i * kKeyEntrySize;
      const uint8_t* second = keys.data() + 1 + j * kKeyEntrySize;
      if (compare(first, second, kKeyBytes) == 0) return true;
    }
  }
  return false;
}

// 0 stands for an unsupported version, which the caller refuses.
uint32_t ValueWidthOf(int16_t version) {
  if (version == kOneByteVersion) return 1;
  if (version == kTwoByteVersion) return 2;
  return 0;
}

// The processing position of every plane is looked up by scanning: position q belongs to the plane
// whose processingOrder is q.
int32_t PlaneAtPosition(const InkSetRecord& inks, int32_t position) {
  // When several planes share a position, the lowest plane wins; a position no plane holds gives
  // -1.
  for (int32_t plane = 0; plane < inks.PlaneCount() && plane < kMaxInks; ++plane) {
    if (inks.processingOrder[plane] == position) return plane;
  }
  return -1;
}

}  // namespace

InkValueDirectory* OpenInkValueDirectory(Bytes resource, ZAV_CompareFn compareBytes,
                                         MemoryPool* pool) {
  if (!resource.Holds(0, sizeof kInkValueDirectoryMagic) ||
      compareBytes(resource.data(), kInkValueDirectoryMagic, sizeof kInkValueDirectoryMagic) != 0) {
    return Fail(InkValueError::Magic);
  }
  InkValueDirectory* directory = New<InkValueDirectory>(pool);
  if (!directory) return nullptr;
  const uint32_t valueWidth = ValueWidthOf(resource.I16(kVersionOffset));
  if (!resource.Holds(0, kHeaderSize) || valueWidth == 0) return Fail(InkValueError::Version);

  *directory = InkValueDirectory{resource, resource.From(resource.U32(kMicroNamesOffset)),
                                 resource.From(resource.U32(kInkSetNamesOffset)),
                                 resource.From(resource.U32(kKeyTableOffset)), valueWidth};
  // The fit check must come first: the duplicate search walks the list on the assumption that its
  // entries lie inside it.
  if (!NamesFit(directory->microNames) || HasDuplicateName(directory->microNames, compareBytes)) {
    return Fail(InkValueError::DuplicateMicroName);
  }
  if (!NamesFit(directory->inkSetNames) || HasDuplicateName(directory->inkSetNames, compareBytes)) {
    return Fail(InkValueError::DuplicateInkSetName);
  }
  if (!KeysFit(resource, directory->keyTable, valueWidth) ||
      HasDuplicateKey(directory->keyTable, compareBytes)) {
    return Fail(InkValueError::DuplicateKey);
  }
  return directory;
}

// Matching is by prefix, so an entry "Pho" matches the name "Photo", and an earlier short entry
// hides a later longer one.
int32_t FindNameValue(Bytes nameList, ModeName name, ZAV_CompareFn compare) {
  NameCursor cursor(nameList);
  NameEntry entry{};
  while (cursor.Next(entry)) {
    // An entry longer than the name buffer would be compared past its end: it never matches.
    if (entry.length > name.size()) continue;
    if (compare(nameList.data() + entry.at + 1, name.data(), entry.length) == 0) return entry.value;
  }
  return -1;
}

Bytes FindDirectoryEntry(const InkValueDirectory* directory, uint32_t key1, uint32_t key2,
                         ModeName microName, ModeName inkSetName, ZAV_CompareFn compare) {
  if (!directory) return {};
  // A name missing from its list gives -1, which equals no stored byte, so only entries with the
  // any-name mark can still match it.
  const int32_t microValue = FindNameValue(directory->microNames, microName, compare);
  const int32_t inkSetValue = FindNameValue(directory->inkSetNames, inkSetName, compare);
  const auto nameMatches = [](uint8_t stored, int32_t wanted) {
    return stored == kAnyNameValue || stored == wanted;
  };
  const Bytes keys = directory->keyTable;
  const uint32_t count = keys.U8(0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = 1 + i * kKeyEntrySize;
    // The keys are compared as full 32-bit numbers with single bytes, so a key above 255 finds
    // nothing.
    if (keys.U8(entry) == key1 && keys.U8(entry + 1) == key2 &&
        nameMatches(keys.U8(entry + 2), microValue) &&
        nameMatches(keys.U8(entry + 3), inkSetValue)) {
      const Bytes table = directory->resource.From(keys.U32(entry + kKeyBytes));
      // The view is cut to the table's own size, since From alone does not end where the table
      // does.
      return table.Slice(0, ValueTableSize(table, directory->valueWidth));
    }
  }
  return {};
}

InkValueList& ReadInkValueList(InkValueList& out, Bytes table, uint8_t inkId, int32_t level,
                               uint32_t valueWidth, const InkSetRecord* inks) {
  out = InkValueList{};
  if (!table) return out;
  const uint32_t perRow = table.U8(1);
  // Holding the row to 4 values also keeps the writes below inside out.values.
  if (perRow == 0 || perRow > kMaxValuesPerRow) {
    RecordError(CodeOf(InkValueError::ValuesPerRow));
    return out;
  }
  const int32_t plane = FindPlaneOfInk(inks, inkId);
  if (plane < 0 || plane >= kMaxInks) return out;
  const int32_t position = inks->processingOrder[plane];
  if (position < 0 || position >= kMaxInks) return out;

  // Rows are grouped by plane in processing order, so the ink's first row is the sum of the dot
  // levels of the planes before it. If positions 0 and 1 have 3 and 4 levels, level 1 of the ink
  // at position 2 is row 3 + 4 + 1 = 8.
  uint32_t base = 0;
  for (int32_t q = 0; q < position; ++q) {
    const int32_t before = PlaneAtPosition(*inks, q);
    // A gap in the order or a plane without levels leaves the base row undetermined, so the list
    // stays empty and no code is recorded.
    if (before < 0 || inks->dotLevels[before] == 0) return out;
    base += inks->dotLevels[before];
  }
  const uint32_t levels = inks->dotLevels[plane];
  if (levels == 0 || level < 0 || static_cast<uint32_t>(level) >= levels) return out;

  const uint64_t row = uint64_t{base} + static_cast<uint32_t>(level);
  if (row >= table.U8(0)) {
    RecordError(CodeOf(InkValueError::RowBeyondTable));
    return out;
  }
  for (uint32_t j = 0; j < perRow; ++j) {
    // For row 8 with 2 values of 2 bytes each, the first value is at 2 + 16 * 2 = 34 and the
    // second at 36.
    const uint64_t at = kValueTableHeader + (row * perRow + j) * valueWidth;
    if (valueWidth == 1) {
      const uint32_t value = table.U8(at);
      // Kept values close up over missing ones: a row 5, 255, 7 gives count 2 with 5 and 7, so an
      // index in the list is not the column in the row.
      if (value != 0xFF) out.values[out.count++] = value;
    } else if (valueWidth == 2) {
      const uint32_t value = table.U16(at);
      if (value != 0xFFFF) out.values[out.count++] = value;
    }
  }
  return out;
}

}  // namespace zav

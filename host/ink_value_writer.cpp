/*
 * Builds an ink value directory by appending its parts and filling their offsets into the header
 * as they become known. The two name lists come first, then the tables, then the entries. Tables
 * precede entries because an entry stores the offset of its table.
 */
#include "host/ink_value_writer.h"

namespace zav::host {
namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Texts carry a length byte instead of a terminator. A list holding just "ab" with value 7 becomes
// 1, 2, 'a', 'b', 7.
void AppendNames(std::vector<uint8_t>& out, const std::vector<DirectoryName>& names) {
  out.push_back(static_cast<uint8_t>(names.size()));
  for (const DirectoryName& name : names) {
    out.push_back(static_cast<uint8_t>(name.text.size()));
    out.insert(out.end(), name.text.begin(), name.text.end());
    out.push_back(name.value);
  }
}

void AppendTable(std::vector<uint8_t>& out, const InkValueTable& table, size_t width) {
  out.push_back(static_cast<uint8_t>(table.rows.size()));
  out.push_back(table.valuesPerRow);
  for (const auto& row : table.rows) {
    for (size_t j = 0; j < table.valuesPerRow; ++j) {
      // Short rows are filled up with the missing value and long ones cut, so rows have equal
      // length. In one-byte tables the missing value becomes 0xFF, and other values keep their low
      // byte.
      const uint16_t value = j < row.size() ? row[j] : kMissingValue;
      if (width == 1) {
        out.push_back(value == kMissingValue ? 0xFF : static_cast<uint8_t>(value));
      } else {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteInkValueDirectory(const InkValueDirectoryDescription& description) {
  // Version 3 stores table values in two bytes, any other version in one.
  const size_t width = description.version == 3 ? 2 : 1;
  std::vector<uint8_t> out(28);
  out[0] = 'H';
  out[1] = 'L';
  out[2] = '<';
  out[3] = 'c';
  out[8] = static_cast<uint8_t>(description.version);
  out[9] = static_cast<uint8_t>(static_cast<uint16_t>(description.version) >> 8);

  PutU32(out, 16, static_cast<uint32_t>(out.size()));
  AppendNames(out, description.microNames);
  PutU32(out, 20, static_cast<uint32_t>(out.size()));
  AppendNames(out, description.inkSetNames);

  std::vector<size_t> tableAt;
  for (const InkValueTable& table : description.tables) {
    tableAt.push_back(out.size());
    AppendTable(out, table, width);
  }

  PutU32(out, 24, static_cast<uint32_t>(out.size()));
  out.push_back(static_cast<uint8_t>(description.entries.size()));
  for (const DirectoryEntry& entry : description.entries) {
    // The four zeros hold the place of the table offset, which is written over them below.
    out.insert(out.end(), {entry.key1, entry.key2, entry.name1Value, entry.name2Value, 0, 0, 0, 0});
    // An index beyond the tables gives offset 0, which no table has, since the header stands
    // there. Several entries may share one table.
    const size_t offset = entry.table < tableAt.size() ? tableAt[entry.table] : 0;
    PutU32(out, out.size() - 4, static_cast<uint32_t>(offset));
  }
  return out;
}

}  // namespace zav::host

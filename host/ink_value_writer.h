// Writer of the ink value directory (resource id 991, kind 4): two name lists, a key table and the
// per-ink value tables its entries point at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zav::host {

inline constexpr uint32_t kInkValueDirectoryId = 991;
inline constexpr uint32_t kInkValueDirectoryKind = 4;
inline constexpr uint8_t kAnyName = 255;           // a key entry's name value that matches any name
inline constexpr uint16_t kMissingValue = 0xFFFF;  // written as 255 or 65535 by the value width

struct DirectoryName {
  std::string text;
  uint8_t value = 0;
};

// Rows of one value table, grouped by plane in processing order, row k of a plane for dot level k.
struct InkValueTable {
  uint8_t valuesPerRow = 1;
  std::vector<std::vector<uint16_t>> rows;  // each padded with kMissingValue to valuesPerRow
};

struct DirectoryEntry {
  uint8_t key1 = 0;
  uint8_t key2 = 0;
  uint8_t name1Value = kAnyName;
  uint8_t name2Value = kAnyName;
  size_t table = 0;  // index into InkValueDirectoryDescription::tables
};

struct InkValueDirectoryDescription {
  int16_t version = 2;  // 2: values of one byte; 3: of two bytes
  std::vector<DirectoryName> microNames;
  std::vector<DirectoryName> inkSetNames;
  std::vector<DirectoryEntry> entries;
  std::vector<InkValueTable> tables;
};

std::vector<uint8_t> WriteInkValueDirectory(const InkValueDirectoryDescription& description);

}  // namespace zav::host

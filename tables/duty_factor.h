// The duty-factor form of the adjustment record's twelve per-plane words: the sixteen characters
// "DUTY_FACTOR_MODE" (no terminator), a factor (1024 = unchanged, 128..8192) and seven words of -1.
#pragma once

#include <stdint.h>

namespace zav {

inline constexpr uint32_t kDutyFactorKeyLength = 16;
inline constexpr char kDutyFactorKey[kDutyFactorKeyLength + 1] = "DUTY_FACTOR_MODE";
inline constexpr int32_t kUnitDutyFactor = 1024;
inline constexpr int32_t kMinDutyFactor = 128;
inline constexpr int32_t kMaxDutyFactor = 8192;

struct DutyFactorRecord {
  char key[kDutyFactorKeyLength];
  int32_t factor;
  int32_t reserved[7];
};
static_assert(sizeof(DutyFactorRecord) == 48);

enum class DutyFactorCheck : uint32_t {
  Valid = 0,
  NotARecord = 1,  // the key differs or a reserved word is not -1
  OutOfRange = 2,  // the key is right and the factor lies outside 128..8192
};

// Checks the twelve words against key (16 characters). A null record is valid. Records no code.
DutyFactorCheck CheckDutyFactorRecord(const DutyFactorRecord* record, const char* key);

// The byte b scaled by the factor f: min((b x f + 512) >> 10, 255).
constexpr uint32_t ScaleByDutyFactor(uint32_t b, uint32_t f) {
  const uint32_t scaled = (b * f + 512) >> 10;
  return scaled > 255 ? 255 : scaled;
}

}  // namespace zav

// The host's entries as the engine calls them.
#pragma once

#include "zav.h"

namespace zav {

enum class CallbackSlot : int {
  Allocate = 0,
  Free = 1,
  Fetch = 2,
  Release = 3,
  Context = 4,
  Copy = 5,
  Reserved = 6,
  CompareMemory = 7,
  CopyString = 8,
  CompareStrings = 9,
  CompareBytes = 10,
  StringLength = 11,
  ToInteger = 12,
};
inline constexpr int kCallbackSlots = 13;
static_assert(sizeof(ClientCallbacks) == kCallbackSlots * sizeof(void*));

// Slot n of the table, as a plain address; null when the host left it out.
inline const void* CallbackAt(const ClientCallbacks& callbacks, CallbackSlot slot) {
  const void* const* entries = reinterpret_cast<const void* const*>(&callbacks);
  return entries[static_cast<int>(slot)];
}

}  // namespace zav

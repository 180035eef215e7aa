// The memory report of the screen-matrix and cell-pattern builders, read by set-up and the blob
// writers.
#pragma once

#include <stdint.h>

namespace zav {

// What a builder that may answer null tells besides: OutOfMemory once an allocation has failed. A
// refusal leaves it as it was, so a caller can go without a refused object but not a starved one.
enum class MemoryStatus : uint32_t { Enough = 0, OutOfMemory = 1 };

// True when the pool gave no block; memory then becomes OutOfMemory.
inline bool Starved(const void* block, MemoryStatus& memory) {
  if (block) return false;
  memory = MemoryStatus::OutOfMemory;
  return true;
}

}  // namespace zav

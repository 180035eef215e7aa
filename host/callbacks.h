// The host's thirteen entries over the C library, with a memory ledger that every test can read:
// how many blocks are live, and a switch that makes the Nth allocation fail.
//
// The ledger is per thread, so tests that run instances on several threads keep separate counts.
#pragma once

#include <cstdint>

#include "zav.h"

namespace zav::host {

// The standard callbacks: calloc-based allocate, free, memcpy copy, memcmp compares, strcpy,
// strcmp, strlen and atoi; the reserved entry is non-null and never called. fetch, release and
// context are null: a ResourceStore fills them in.
ClientCallbacks StandardCallbacks();

// What the allocate entry has done on this thread since the last ResetMemoryLedger.
struct MemoryLedger {
  uint64_t allocations = 0;  // calls of the allocate entry, failed ones included
  uint64_t failures = 0;     // calls that returned null
  uint64_t frees = 0;        // calls of the free entry with a block
  uint64_t liveBlocks = 0;   // blocks handed out and not yet freed
  uint64_t liveBytes = 0;
  uint64_t unknownFrees = 0;  // free of a pointer that this ledger never handed out
};
MemoryLedger Ledger();
// Clears the counts of calls and every failure setting (not the size limit). Blocks still live stay
// counted, so liveBlocks keeps telling what has not come back.
void ResetMemoryLedger();

// Counting from now (the next call is 1): call n of the allocate entry fails once.
void FailAllocationOnce(uint64_t n);
// Counting from now: call n and every later call fail.
void FailAllocationsFrom(uint64_t n);
// Requests above this many bytes fail (0 = no limit).
void LimitAllocationSize(uint64_t bytes);
void StopFailingAllocations();

// Runs attempt(n) with allocation n failing, for n = 1, 2, 3, ... (once, or from then on), until
// a run goes by without any allocation failing; returns that n (the call's allocation count plus
// one), or 0 when limit runs all met a failure. The attempt checks what must hold after each run
// (its code, Ledger().liveBlocks after deletion, releases) and returns nothing.
template <class Attempt>
uint64_t ForEachFailingAllocation(Attempt attempt, bool fromThenOn, uint64_t limit = 100000) {
  for (uint64_t n = 1; n <= limit; ++n) {
    ResetMemoryLedger();
    if (fromThenOn) {
      FailAllocationsFrom(n);
    } else {
      FailAllocationOnce(n);
    }
    attempt(n);
    const bool anyFailed = Ledger().failures > 0;
    StopFailingAllocations();
    if (!anyFailed) return n;
  }
  return 0;
}

}  // namespace zav::host

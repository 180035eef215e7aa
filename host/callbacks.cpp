/*
 * Backs the client callbacks with C library calls and keeps a ledger of the memory handed out.
 * Allocate and Free update one thread-local state through State(), and the arming and reset
 * functions change that same state, so they affect allocations on the calling thread. A failure is
 * armed first, then the code under test allocates, then Ledger() returns a copy of the counts.
 */
#include "host/callbacks.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace zav::host {
namespace {

struct LedgerState {
  MemoryLedger counts;
  // Maps a block to its requested size, so Free can subtract the right amount from liveBytes.
  std::unordered_map<void*, uint32_t> live;
  uint64_t callsSinceArmed = 0;
  uint64_t failOnce = 0;   // 0 = off
  uint64_t failFrom = 0;   // 0 = off
  uint64_t sizeLimit = 0;  // 0 = none
};

LedgerState& State() {
  thread_local LedgerState state;
  return state;
}

// The call is numbered before the tests, so one refused for its size also uses up a number. After
// FailAllocationOnce(3), calls 1 and 2 pass, call 3 fails and call 4 passes.
bool ShouldFail(LedgerState& state, uint32_t bytes) {
  const uint64_t call = ++state.callsSinceArmed;
  if (state.sizeLimit != 0 && bytes > state.sizeLimit) return true;
  if (state.failOnce != 0 && call == state.failOnce) return true;
  return state.failFrom != 0 && call >= state.failFrom;
}

void* Allocate(uint32_t bytes, uint32_t one) {
  LedgerState& state = State();
  ++state.counts.allocations;
  // A request for 0 bytes still gets a real block, so null always means failure; it adds 0 to
  // liveBytes.
  void* block = ShouldFail(state, bytes) ? nullptr : std::calloc(bytes == 0 ? 1 : bytes, one);
  if (!block) {
    ++state.counts.failures;
    return nullptr;
  }
  state.live[block] = bytes;
  ++state.counts.liveBlocks;
  state.counts.liveBytes += bytes;
  return block;
}

void Free(void* block) {
  if (!block) return;
  LedgerState& state = State();
  const auto found = state.live.find(block);
  // A block allocated on another thread lands here too, and stays live in that thread's ledger.
  if (found == state.live.end()) {
    ++state.counts.unknownFrees;
  } else {
    ++state.counts.frees;
    --state.counts.liveBlocks;
    state.counts.liveBytes -= found->second;
    state.live.erase(found);
  }
  std::free(block);
}

void Copy(void* destination, const void* source, uint32_t bytes) {
  // memcpy needs valid pointers even for a length of 0, so an empty copy skips it.
  if (bytes != 0) std::memcpy(destination, source, bytes);
}
int32_t CompareMemory(const void* a, const void* b, uint32_t bytes) {
  return bytes == 0 ? 0 : std::memcmp(a, b, bytes);
}
char* CopyString(char* destination, const char* source) { return std::strcpy(destination, source); }
int32_t CompareStrings(const char* a, const char* b) { return std::strcmp(a, b); }
uint64_t StringLength(const char* text) { return std::strlen(text); }
int32_t ToInteger(const char* text) { return std::atoi(text); }

// Stands in the reserved slot, which the engine only tests for presence.
void Reserved() {}

}  // namespace

ClientCallbacks StandardCallbacks() {
  ClientCallbacks callbacks{};
  callbacks.allocate = Allocate;
  callbacks.free = Free;
  callbacks.copy = Copy;
  callbacks.reserved = reinterpret_cast<void*>(&Reserved);
  callbacks.compareMemory = CompareMemory;
  callbacks.copyString = CopyString;
  callbacks.compareStrings = CompareStrings;
  callbacks.compareBytes = CompareMemory;
  callbacks.stringLength = StringLength;
  callbacks.toInteger = ToInteger;
  return callbacks;
}

MemoryLedger Ledger() { return State().counts; }

void ResetMemoryLedger() {
  LedgerState& state = State();
  const MemoryLedger kept = state.counts;
  state.counts = MemoryLedger{};
  // The map of live blocks survives the reset, so these two must as well: later frees would
  // otherwise take the unsigned counts below zero.
  state.counts.liveBlocks = kept.liveBlocks;
  state.counts.liveBytes = kept.liveBytes;
  state.callsSinceArmed = 0;
  state.failOnce = 0;
  state.failFrom = 0;
}

void FailAllocationOnce(uint64_t n) {
  LedgerState& state = State();
  state.callsSinceArmed = 0;
  state.failOnce = n;
  state.failFrom = 0;
}

void FailAllocationsFrom(uint64_t n) {
  LedgerState& state = State();
  state.callsSinceArmed = 0;
  state.failOnce = 0;
  state.failFrom = n;
}

void LimitAllocationSize(uint64_t bytes) { State().sizeLimit = bytes; }

// The size limit stays in force; LimitAllocationSize(0) lifts it.
void StopFailingAllocations() {
  LedgerState& state = State();
  state.failOnce = 0;
  state.failFrom = 0;
}

}  // namespace zav::host

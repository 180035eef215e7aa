#include "core/last_error.h"

#include <atomic>

namespace zav {
namespace {

// Relaxed is enough: the word is a diagnostic, and the compare-exchange alone keeps the first code.
constinit std::atomic<uint32_t> gLastError{0};
constexpr char kNoText[] = "";

}  // namespace

void RecordError(uint32_t code) {
  uint32_t none = 0;
  gLastError.compare_exchange_strong(none, code, std::memory_order_relaxed);
}

uint32_t LastErrorCode() { return gLastError.load(std::memory_order_relaxed); }

void ResetLastError() { gLastError.store(0, std::memory_order_relaxed); }

const char* LastErrorText() { return kNoText; }

}  // namespace zav

// The whole instance from arbitrary bytes: creation, pages, bands, queries and deletion. A run
// may be refused anywhere, but it must not crash, hang or leak, and every fetched resource goes
// back to the host exactly once.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <span>

#include "fuzz/instance_case.h"
#include "host/callbacks.h"

namespace {
constexpr uint64_t kLargestAllocation = uint64_t{256} << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zav::host::LimitAllocationSize(kLargestAllocation);
  const zav::fuzz::CaseOutcome outcome = zav::fuzz::RunCase(std::span(data, size));
  if (!outcome.KeptTheRules()) std::abort();
  return 0;
}

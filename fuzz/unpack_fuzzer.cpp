// The unpacker from arbitrary bytes: a packed block decodes to exactly its unpacked length or is
// refused, and everything it took from the pool goes back.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>

#include "core/pool.h"
#include "host/callbacks.h"
#include "resources/packed_block.h"

namespace {
constexpr uint64_t kLargestAllocation = uint64_t{256} << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zav::host::LimitAllocationSize(kLargestAllocation);
  const ClientCallbacks callbacks = zav::host::StandardCallbacks();
  zav::MemoryPool* pool = zav::CreatePool(callbacks.allocate, callbacks.free);
  if (!pool) return 0;
  auto workspace = std::make_unique<zav::DecompressorWorkspace>();
  zav::Bytes out;
  const zav::Bytes block(data, size);
  if (zav::UnpackParameterBlock(workspace.get(), block, &out, pool) == 0 && out) {
    uint32_t sum = 0;
    for (uint64_t i = 0; i < out.size(); ++i) sum += out.data()[i];
    if (out.data() != data) {
      // An unpacked block is as long as its header says, with the zero tail after it.
      if (out.size() != block.U32(zav::kStreamOffset)) std::abort();
      for (uint64_t i = 0; i < zav::kResourceTail; ++i) {
        if (out.data()[out.size() + i] != 0) std::abort();
      }
    }
    (void)sum;
  }
  zav::DestroyPool(pool);
  if (zav::host::Ledger().liveBlocks != 0) std::abort();
  return 0;
}

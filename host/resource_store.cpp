/*
 * Lends resource bytes to the engine through two static callbacks and keeps a ledger of the loans.
 * Fetch looks up the key and records the lent address in outstanding_; Release gets only that
 * address and uses the ledger to find the key and whether the block must be freed. Both reach the
 * store through the context pointer that Callbacks() sets, so the store must outlive those
 * callbacks.
 */
#include "host/resource_store.h"

#include <cstdlib>
#include <cstring>

#include "host/callbacks.h"

namespace zav::host {

ResourceStore::~ResourceStore() {
  for (const auto& [block, loan] : outstanding_) {
    // Loans that are not owned point into the vectors of resources_, which free their own memory.
    if (loan.owned) std::free(const_cast<void*>(block));
  }
}

void ResourceStore::Add(uint32_t id, uint32_t kind, std::vector<uint8_t> bytes) {
  resources_[{id, kind}] = std::move(bytes);
}

void ResourceStore::Remove(uint32_t id, uint32_t kind) { resources_.erase({id, kind}); }

bool ResourceStore::Has(uint32_t id, uint32_t kind) const {
  return resources_.count({id, kind}) != 0;
}

uint32_t ResourceStore::Fetches(uint32_t id, uint32_t kind) const {
  const auto found = counts_.find({id, kind});
  return found == counts_.end() ? 0 : found->second.fetches;
}

uint32_t ResourceStore::Releases(uint32_t id, uint32_t kind) const {
  const auto found = counts_.find({id, kind});
  return found == counts_.end() ? 0 : found->second.releases;
}

uint32_t ResourceStore::Requests(uint32_t id, uint32_t kind) const {
  const auto found = counts_.find({id, kind});
  return found == counts_.end() ? 0 : found->second.requests;
}

uint32_t ResourceStore::TotalFetches() const {
  uint32_t total = 0;
  for (const auto& [key, counts] : counts_) total += counts.fetches;
  return total;
}

uint32_t ResourceStore::TotalReleases() const {
  uint32_t total = 0;
  for (const auto& [key, counts] : counts_) total += counts.releases;
  return total;
}

// Open loans stay in the ledger: fetch, reset, then release leaves Fetches at 0 and Releases at 1.
void ResourceStore::ResetCounts() {
  counts_.clear();
  badReleases_ = 0;
}

ClientCallbacks ResourceStore::Callbacks() const {
  ClientCallbacks callbacks = StandardCallbacks();
  callbacks.fetch = Fetch;
  callbacks.release = Release;
  callbacks.context = const_cast<ResourceStore*>(this);
  return callbacks;
}

void* ResourceStore::Fetch(void* context, uint32_t* size, uint32_t id, uint32_t kind) {
  auto& store = *static_cast<ResourceStore*>(context);
  // Counted before the lookup, so a miss still shows up in Requests.
  ++store.counts_[{id, kind}].requests;
  const auto found = store.resources_.find({id, kind});
  if (found == store.resources_.end()) return nullptr;
  const std::vector<uint8_t>& bytes = found->second;

  void* block = nullptr;
  if (store.exactSize_ || bytes.empty()) {
    // An empty resource still needs an address of its own; one byte past it is never read.
    block = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  } else {
    // Lent without a copy, so this key must not be replaced or removed until the block is
    // released.
    block = const_cast<uint8_t*>(bytes.data());
  }
  // Kept per loan because ServeExactSize may be switched while blocks are out.
  const bool owned = store.exactSize_ || bytes.empty();
  if (store.outstanding_.count(block) != 0) {
    // The same stored bytes lent twice: hand out a copy so each loan has its own address.
    block = std::malloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    store.outstanding_[block] = Loan{{id, kind}, true};
  } else {
    store.outstanding_[block] = Loan{{id, kind}, owned};
  }
  ++store.counts_[{id, kind}].fetches;
  *size = static_cast<uint32_t>(bytes.size());
  return block;
}

void ResourceStore::Release(void* context, void* block) {
  auto& store = *static_cast<ResourceStore*>(context);
  const auto found = store.outstanding_.find(block);
  if (found == store.outstanding_.end()) {
    // An unknown address is only counted, never freed; a second release of one block ends here.
    ++store.badReleases_;
    return;
  }
  // Needs the loan's key, so it comes before the erase.
  ++store.counts_[found->second.key].releases;
  if (found->second.owned) std::free(block);
  store.outstanding_.erase(found);
}

}  // namespace zav::host

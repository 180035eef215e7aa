// An in-memory resource store: the host's fetch and release entries over resources keyed by
// (id, kind). It counts what the engine asks for and checks that every fetched block comes back.
// A store is not locked: give each thread its own.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "zav.h"

namespace zav::host {

class ResourceStore {
 public:
  ResourceStore() = default;
  ResourceStore(const ResourceStore&) = delete;
  ResourceStore& operator=(const ResourceStore&) = delete;
  ~ResourceStore();

  // Adds or replaces the resource (id, kind).
  void Add(uint32_t id, uint32_t kind, std::vector<uint8_t> bytes);
  void Remove(uint32_t id, uint32_t kind);
  bool Has(uint32_t id, uint32_t kind) const;

  // When on, every fetch hands out a fresh heap buffer of exactly the resource's size (freed at
  // release), so a read past the end meets the end of an allocation; when off (the default) it
  // hands out the stored bytes themselves.
  void ServeExactSize(bool on) { exactSize_ = on; }

  // Fetches answered with a block, and releases, of one resource.
  uint32_t Fetches(uint32_t id, uint32_t kind) const;
  uint32_t Releases(uint32_t id, uint32_t kind) const;
  // All requests, including those for resources the store lacks.
  uint32_t Requests(uint32_t id, uint32_t kind) const;
  uint32_t TotalFetches() const;
  uint32_t TotalReleases() const;
  // Blocks handed out and not yet released.
  uint32_t Outstanding() const { return static_cast<uint32_t>(outstanding_.size()); }
  // Releases of a pointer that was not outstanding (released twice, or never fetched).
  uint32_t BadReleases() const { return badReleases_; }
  // Every fetched block was released exactly once, and nothing else was released.
  bool Balanced() const { return outstanding_.empty() && badReleases_ == 0; }
  void ResetCounts();

  // StandardCallbacks() with fetch, release and context bound to this store.
  ClientCallbacks Callbacks() const;

  static void* Fetch(void* context, uint32_t* size, uint32_t id, uint32_t kind);
  static void Release(void* context, void* block);

 private:
  using Key = std::pair<uint32_t, uint32_t>;
  struct Counts {
    uint32_t requests = 0;
    uint32_t fetches = 0;
    uint32_t releases = 0;
  };
  struct Loan {
    Key key;
    bool owned;  // a heap copy to free at release
  };

  std::map<Key, std::vector<uint8_t>> resources_;
  std::map<Key, Counts> counts_;
  std::map<const void*, Loan> outstanding_;
  uint32_t badReleases_ = 0;
  bool exactSize_ = false;
};

}  // namespace zav::host

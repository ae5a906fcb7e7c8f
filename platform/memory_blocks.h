// The memory the show asks for and gives back, block by block. A test switch makes the Nth
// request fail, as a machine short of memory would; whatever is still held at the end of the
// run is released with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

class MemoryBlocks {
 public:
  explicit MemoryBlocks(uint64_t failRequest) : failRequest_(failRequest) {}
  ~MemoryBlocks() { releaseAll(); }
  MemoryBlocks(const MemoryBlocks&) = delete;
  MemoryBlocks& operator=(const MemoryBlocks&) = delete;

  // Null when the request cannot be had.
  void* allocate(size_t bytes);
  // Only blocks of this machine: after the end of a run its blocks are gone already.
  void release(void* block);
  void releaseAll();
  size_t inUse() const { return blocks_.size(); }

 private:
  uint64_t failRequest_;  // 1-based; 0: none fails
  uint64_t requests_ = 0;
  std::set<void*> blocks_;
};

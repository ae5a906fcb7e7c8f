// The show's memory blocks (see memory_blocks.h).
#include "platform/memory_blocks.h"

#include <cstdlib>

void* MemoryBlocks::allocate(size_t bytes) {
  ++requests_;
  // With failRequest_ 3, the third request gets null without calling malloc; later requests are
  // served again.
  if (failRequest_ != 0 && requests_ == failRequest_) return nullptr;
  // A zero-byte request still gets its own block, which the set can find at release.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block) blocks_.insert(block);
  return block;
}

void MemoryBlocks::release(void* block) {
  if (!block || blocks_.erase(block) == 0) return;
  std::free(block);
}

void MemoryBlocks::releaseAll() {
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
}

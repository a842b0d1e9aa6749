// Huge-page friendly allocation of the hash tables.
#include "table_memory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Transparent huge pages are often granted only on request: the advice marks
// the block's whole 2 MB stretches as wanted in huge pages. A table probe
// then needs one translation entry per 2 MB instead of one per 4 KB, which
// keeps the translations of a 16 MB table inside the processor's cache.
void AdviseHugePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes >= kHugePage) madvise(block, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

void* AllocateTable(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = nullptr;
  const size_t alignment = bytes >= kHugePage ? kHugePage : 128;
  if (posix_memalign(&block, alignment, bytes) != 0) return nullptr;
  AdviseHugePages(block, bytes);
  return block;
}

void FreeTable(void* block) { std::free(block); }

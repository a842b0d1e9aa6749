// Hash-table memory: large blocks start on a huge-page boundary, small ones
// keep the cache-line pairing the main table's buckets rely on, and every
// table built on these blocks starts empty.
#include "engine/table_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/evalhash.h"
#include "engine/pawnhash.h"
#include "engine/tt.h"

namespace {

// Checks raw blocks first, then three tables built on them. One test allocates sizes on both sides
// of 2 MiB (2 << 20 = 2097152 bytes), fills and frees them; the other constructs the tables, reads
// entries directly and ends with two Probe calls.
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(TableMemoryTest, BlocksAreAlignedAndWholeRangeIsWritable) {
  struct Case {
    size_t bytes;
    uintptr_t alignment;
  };
  // kHugePage - 1 and kHugePage sit either side of the switch from 128-byte to huge-page
  // alignment; the last size is no multiple of the page, so the fill also covers an odd tail.
  const Case cases[] = {{1, 128}, {1000, 128}, {kHugePage - 1, 128}, {kHugePage, kHugePage},
                        {3 * kHugePage + 80, kHugePage}};
  for (const Case& c : cases) {
    void* block = AllocateTable(c.bytes);
    ASSERT_NE(block, nullptr) << c.bytes;
    EXPECT_EQ(Address(block) % c.alignment, 0u) << c.bytes;
    std::memset(block, 0xA5, c.bytes);
    EXPECT_EQ(static_cast<unsigned char*>(block)[c.bytes - 1], 0xA5) << c.bytes;
    FreeTable(block);
  }
}

TEST(TableMemoryTest, TablesOfDefaultSizeStartEmptyOnHugePageBoundaries) {
  TranspositionTable tt(20);
  PawnHashTable pawns(18);
  EvalHashTable evals(20);
  EXPECT_EQ(Address(tt.entries) % kHugePage, 0u);
  EXPECT_EQ(Address(pawns.entries) % kHugePage, 0u);
  EXPECT_EQ(Address(evals.entries) % kHugePage, 0u);
  // Index count + 4 lies beyond count, so the arrays must hold at least count + 5 entries.
  for (uint32_t i : {0u, 1u, tt.count / 2, tt.count + 4}) {
    EXPECT_EQ(tt.entries[i].Load().packed, 0u) << i;
    EXPECT_EQ(tt.entries[i].Load().key_mid, 0u) << i;
  }
  for (uint32_t i : {0u, pawns.count / 2, pawns.count + 4}) {
    EXPECT_EQ(pawns.entries[i].key, 0u) << i;
    EXPECT_EQ(std::memcmp(&pawns.entries[i].record, &kEmptyPawnRecord, sizeof(PawnRecord)), 0) << i;
  }
  for (uint32_t i : {0u, evals.count / 2, evals.count + 4}) {
    EXPECT_EQ(evals.entries[i].key, 0u) << i;
    EXPECT_EQ(evals.entries[i].score, 0) << i;
    EXPECT_EQ(evals.entries[i].flags, 0u) << i;
  }
  Score s = 1;
  // 0x1234 differs from the key 0 of an empty entry, so neither probe may match.
  EXPECT_FALSE(evals.Probe(0x1234, 0, &s));
  EXPECT_EQ(pawns.Probe(0x1234), nullptr);
}

}  // namespace

// Main transposition table: layout, mate-score conversion, probe results,
// the bucket replacement rule with age protection, the search age and the
// "hash" command's messages.
#include "engine/tt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/move.h"

namespace {

// Keys sharing one bucket (same low 32 bits), distinct in the stored bits.
HashKey BucketKey(uint32_t n) { return (HashKey(n) << 32) | 0x1230u; }

// Builds a raw entry so a test can choose its age and draft, which Store would take from the
// running search. The key's bits 16 to 47 go to key_mid and bits 48 to 63 to key_top; the low 16
// bits are dropped, since the bucket index already covers them. In packed, the side sits at bit
// 22, the bound from bit 23 and the age from bit 27; the threat bit 31 stays clear.
TTEntry MakeEntry(HashKey key, Color side, int draft, int age, int bound = EXACT, Score score = 0,
                  Move move = 0) {
  TTFields f;
  f.key_mid = uint32_t(key >> 16);
  f.key_top = uint16_t(key >> 48);
  f.draft = int16_t(draft);
  f.score = score;
  f.packed = (move & kMoveMask) | (uint32_t(side) << 22) | (uint32_t(bound) << 23) |
             (uint32_t(age) << 27);
  TTEntry e;
  e.Save(f);
  return e;
}

// Rebuilds what the entry holds of its key. The low 16 bits come back as zero, so an expected key
// has to be masked with ~0xFFFF before it is compared for equality.
HashKey KeyOf(const TTEntry& entry) {
  const TTFields e = entry.Load();
  return (HashKey(e.key_top) << 48) | (HashKey(e.key_mid) << 16);
}

// The defaults are values no test stores, so a field that still holds its default shows that Probe
// did not write it.
struct ProbeOut {
  int result;
  Score score = -1;
  int bound = -1;
  Move move = 0xFFFFFFFF;
  int draft = -1;
  bool threat = false;
};

// Each test gets a fresh table of its own, separate from engine.tt, but Store and Probe still take
// the current age from the global engine. With age 3 as current, age 2 stands for an earlier
// search and zero-filled entries do not look current.
class TTTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.search_age = 3; }
  void TearDown() override { engine.search_age = 0; }

  // Start of the key's three-slot bucket. The mask clears bit 1 of the index, so a bucket starts
  // at 4k or 4k + 1 and its third slot stays inside the table.
  TTEntry* Bucket(HashKey key) { return tt.entries + (uint32_t(key) & tt.mask); }

  ProbeOut Probe(HashKey key, Color side, int ply, int depth) {
    ProbeOut out{0};
    out.result = tt.Probe(key, side, ply, depth, &out.score, &out.bound, &out.move, &out.draft,
                          &out.threat);
    return out;
  }
  void Store(HashKey key, Color side, Score score, int ply, int depth, int bound, Move move = 0,
             bool threat = false) {
    tt.Store(key, side, score, ply, depth, bound, move, threat);
  }

  TranspositionTable tt{16};
};

const Move kQuiet = EncodeMove(NORMAL, E4, E2, PAWN, KING, WHITE);

TEST_F(TTTest, LayoutIsAlignedMaskedAndZeroFilled) {
  EXPECT_EQ(tt.EntryCount(), 65536u);
  EXPECT_EQ(tt.mask, 0xFFFDu);
  // Entries are 16 bytes, so this alignment puts eight of them in each 128-byte block. The start
  // may lie up to 127 bytes into the raw allocation, as the next two checks allow.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.entries) % 128, 0u);
  EXPECT_GE(reinterpret_cast<unsigned char*>(tt.entries), tt.raw);
  EXPECT_LE(reinterpret_cast<unsigned char*>(tt.entries), tt.raw + 127);
  // The scan runs five entries past count, so the allocation must hold that tail as well, and
  // zeroed.
  for (uint32_t i = 0; i < tt.count + 5; ++i) {
    ASSERT_EQ(tt.entries[i].Load().packed, 0u) << i;
    ASSERT_EQ(tt.entries[i].Load().key_mid, 0u) << i;
  }
  // The highest key index starts the last bucket at count - 3.
  EXPECT_EQ(uint32_t(0xFFFFFFFFu) & tt.mask, tt.count - 3);
}

// An exponent of 6 would give 64 entries but is raised to 16, hence 65536. Starting at 17 the
// request is taken as given, and the mask grows to count - 3.
TEST_F(TTTest, ExponentBelowMinimumIsRaised) {
  TranspositionTable small(6);
  EXPECT_EQ(small.EntryCount(), 65536u);
  TranspositionTable larger(17);
  EXPECT_EQ(larger.EntryCount(), 131072u);
  EXPECT_EQ(larger.mask, 0x1FFFDu);
}

TEST_F(TTTest, StoreWritesTheDocumentedFields) {
  const HashKey key = 0xFEDCBA9876543210ULL;
  Store(key, BLACK, 1234, 2, 5 * 64, LOWER, kQuiet, true);
  const TTFields e = Bucket(key)[0].Load();
  // Of the key FEDC BA98 7654 3210 the middle 32 bits are BA987654 and the top 16 are FEDC; the
  // trailing 3210 only selects the bucket.
  EXPECT_EQ(e.key_mid, 0xBA987654u);
  EXPECT_EQ(e.key_top, 0xFEDCu);
  EXPECT_EQ(e.draft, 320);
  EXPECT_EQ(e.score, 1234);
  // From the low end: the move, BLACK as 1 at bit 22, LOWER as 2 at bit 23, search age 3 at bit 27
  // and the threat flag at bit 31.
  EXPECT_EQ(e.packed, kQuiet | (1u << 22) | (2u << 23) | (3u << 27) | (1u << 31));
}

// Store moves a mate score away from zero by the storing ply, and Probe moves it back by the
// probing ply, so an entry reached by another path still gives the right distance. 999990 at ply 5
// is stored as 999995 and read at ply 3 as 999992. The conversion starts at 998999: 998998 passes
// through unchanged whatever the plies.
TEST_F(TTTest, MateScoresAreStoredRelativeToTheNode) {
  struct Case {
    Score score;
    int store_ply;
    int probe_ply;
    Score stored;
    Score read;
  } cases[] = {
      {999990, 5, 3, 999995, 999992},   {-999990, 5, 3, -999995, -999992},
      {998999, 0, 2, 998999, 998997},   {-998999, 1, 1, -999000, -998999},
      {999994, 4, 4, 999998, 999994},   {-999994, 4, 0, -999998, -999998},
      {998998, 7, 2, 998998, 998998},   {-25000, 9, 1, -25000, -25000},
  };
  for (const Case& c : cases) {
    tt.Clear();
    const HashKey key = BucketKey(1);
    Store(key, WHITE, c.score, c.store_ply, 64, EXACT);
    EXPECT_EQ(Bucket(key)[0].Load().score, c.stored) << c.score << " at ply " << c.store_ply;
    ProbeOut out = Probe(key, WHITE, c.probe_ply, 64);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.score, c.read) << c.score << " read at ply " << c.probe_ply;
  }
}

// A store is dropped when the converted score reaches 999999 in magnitude, as with 999995 at ply 4
// or 999990 at ply 9. The largest value kept is 999998, which the previous test stores.
TEST_F(TTTest, StoresBeyondTheMateLimitAreAbandoned) {
  struct Case {
    Score score;
    int ply;
  } cases[] = {{999995, 4}, {999999, 0}, {999990, 9}, {-999995, 4}, {-999999, 0}};
  for (const Case& c : cases) {
    tt.Clear();
    const HashKey key = BucketKey(2);
    // This entry has age 0 and draft 64, so an ordinary store of depth 64 would push it out of the
    // first slot. Finding it there afterwards shows that the store gave up before touching the
    // bucket.
    Bucket(key)[0] = MakeEntry(BucketKey(9), WHITE, 64, 0);
    Store(key, WHITE, c.score, c.ply, 64, EXACT);
    for (int i = 0; i < 3; ++i) EXPECT_NE(KeyOf(Bucket(key)[i]), key) << c.score;
    EXPECT_EQ(KeyOf(Bucket(key)[0]), BucketKey(9) & ~HashKey(0xFFFF)) << c.score;
    EXPECT_EQ(Probe(key, WHITE, c.ply, 0).result, 0);
  }
}

// The side to move is not part of the key here, so Probe has to compare the side bit of the entry
// as well. The last probe uses the same bucket and side with another key, and misses on the key
// bits.
TEST_F(TTTest, OtherSideToMoveMisses) {
  const HashKey key = BucketKey(3);
  Store(key, WHITE, 300, 0, 128, EXACT, kQuiet);
  EXPECT_EQ(Probe(key, BLACK, 0, 64).result, 0);
  ProbeOut hit = Probe(key, WHITE, 0, 64);
  EXPECT_EQ(hit.result, 1);
  EXPECT_EQ(hit.score, 300);
  EXPECT_EQ(hit.move, kQuiet);
  EXPECT_EQ(Probe(BucketKey(4), WHITE, 0, 64).result, 0);
}

// The whole store is dropped, not just its move. A stored entry would carry age 3 in packed, so a
// zero in every slot proves that nothing was written. The same squares encoded as a plain capture
// are accepted.
TEST_F(TTTest, EnPassantBestMoveIsNotStored) {
  const HashKey key = BucketKey(5);
  const Move ep = EncodeMove(ENPASSANT, D6, E5, PAWN, PAWN, WHITE);
  Store(key, WHITE, 100, 0, 128, EXACT, ep);
  for (uint32_t i = 0; i < tt.count + 5; ++i) ASSERT_EQ(tt.entries[i].Load().packed, 0u);
  const Move capture = EncodeMove(CAPTURE, D6, E5, PAWN, PAWN, WHITE);
  Store(key, WHITE, 100, 0, 128, EXACT, capture);
  EXPECT_EQ(Probe(key, WHITE, 0, 128).move, capture);
}

// A draft equal to the requested depth is deep enough. The score is far from the mate range, so
// probing at ply 2 leaves it as stored.
TEST_F(TTTest, HitReturnsMoveThreatAndBound) {
  const HashKey key = BucketKey(6);
  Store(key, BLACK, -450, 0, 256, UPPER, kQuiet, true);
  ProbeOut out = Probe(key, BLACK, 2, 256);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.bound, UPPER);
  EXPECT_EQ(out.draft, 256);
  EXPECT_EQ(out.score, -450);
  EXPECT_EQ(out.move, kQuiet);
  EXPECT_TRUE(out.threat);
}

// Draft 128 is too shallow for depth 192. Result 2 still hands over the move of an exact or
// lower-bound entry; a shallow upper bound counts as a miss and leaves the move output untouched.
TEST_F(TTTest, ShallowEntriesGiveResultTwoOnlyForExactOrLower) {
  struct Case {
    int bound;
    int expected;
  } cases[] = {{EXACT, 2}, {LOWER, 2}, {UPPER, 0}};
  for (const Case& c : cases) {
    tt.Clear();
    const HashKey key = BucketKey(7);
    Store(key, WHITE, 700, 0, 128, c.bound, kQuiet);
    ProbeOut out = Probe(key, WHITE, 0, 192);
    EXPECT_EQ(out.result, c.expected) << "bound " << c.bound;
    // The shallow entry's bound, draft and score are reported either way.
    EXPECT_EQ(out.bound, c.bound);
    EXPECT_EQ(out.draft, 128);
    EXPECT_EQ(out.score, 700);
    EXPECT_EQ(out.move, c.expected == 2 ? kQuiet : 0xFFFFFFFFu);
  }
}

// The entries are written straight into the slots to get one key twice in a bucket. Slot 0 with
// draft 64 does not satisfy depth 256, so the probe goes on to slot 1 with draft 320.
TEST_F(TTTest, FirstSufficientlyDeepMatchWins) {
  const HashKey key = BucketKey(8);
  const Move deep_move = EncodeMove(NORMAL, F3, G1, KNIGHT, KING, WHITE);
  TTEntry* b = Bucket(key);
  b[0] = MakeEntry(key, WHITE, 64, 3, LOWER, 10, kQuiet);
  b[1] = MakeEntry(key, WHITE, 320, 3, EXACT, 20, deep_move);
  ProbeOut out = Probe(key, WHITE, 0, 256);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.score, 20);
  EXPECT_EQ(out.move, deep_move);
  EXPECT_EQ(out.draft, 320);
  // Two shallow matches: the later one's data is what is reported.
  b[1] = MakeEntry(key, WHITE, 128, 3, UPPER, 30, deep_move);
  out = Probe(key, WHITE, 0, 256);
  // The outputs now come from different slots. Slot 0 is a lower bound and supplies the move and
  // result 2; slot 1 is an upper bound, which overwrites bound, score and draft but neither the
  // move nor the result.
  EXPECT_EQ(out.result, 2);
  EXPECT_EQ(out.move, kQuiet);
  EXPECT_EQ(out.bound, UPPER);
  EXPECT_EQ(out.score, 30);
  EXPECT_EQ(out.draft, 128);
}

// An entry is protected when it has the current age and a draft strictly above the new depth, so
// 256 against 256 is not. The new entry takes the first unprotected slot of e0 and e1, and the
// entry it displaces moves to e2. With both protected, the new entry goes to e2 itself.
TEST_F(TTTest, ReplacementFollowsAgeAndDraftProtection) {
  // Ages and drafts of e0 and e1 before a store of depth 256 at age 3;
  // which slot gets the new entry and what the bucket holds afterwards
  // (0 = new entry, otherwise the old entry's number).
  struct Case {
    const char* name;
    int age0, draft0, age1, draft1;
    int after[3];
  } cases[] = {
      {"e0 from an old search", 2, 900, 3, 900, {0, 2, 1}},
      {"e0 current but not deeper", 3, 256, 3, 900, {0, 2, 1}},
      {"e0 current but shallower", 3, 64, 3, 900, {0, 2, 1}},
      {"only e0 protected", 3, 320, 2, 900, {1, 0, 2}},
      {"only e0 protected, e1 shallow", 3, 320, 3, 256, {1, 0, 2}},
      {"e0 and e1 protected", 3, 320, 3, 900, {1, 2, 0}},
  };
  const HashKey old_keys[3] = {BucketKey(11), BucketKey(12), BucketKey(13)};
  const HashKey new_key = BucketKey(20);
  for (const Case& c : cases) {
    tt.Clear();
    TTEntry* b = Bucket(new_key);
    b[0] = MakeEntry(old_keys[0], WHITE, c.draft0, c.age0);
    b[1] = MakeEntry(old_keys[1], WHITE, c.draft1, c.age1);
    // Even with the current age and the greatest draft, e2 has no protection: its old entry is
    // lost in every case.
    b[2] = MakeEntry(old_keys[2], WHITE, 1000, 3);
    Store(new_key, WHITE, 55, 0, 256, LOWER);
    for (int i = 0; i < 3; ++i) {
      HashKey want = c.after[i] == 0 ? new_key : old_keys[c.after[i] - 1];
      EXPECT_EQ(KeyOf(b[i]), want & ~HashKey(0xFFFF)) << c.name << ", slot " << i;
    }
  }
}

TEST_F(TTTest, NewSearchUnprotectsAndProbeRefreshes) {
  const HashKey a = BucketKey(30), b = BucketKey(31), fresh = BucketKey(32);
  Store(b, WHITE, 1, 0, 900, EXACT);
  // b has draft 900, not more than the new depth of 900, so it is unprotected: a takes e0 and b
  // moves to e2.
  Store(a, WHITE, 1, 0, 900, EXACT);  // a in e0, b in e2
  AdvanceSearchAge();
  EXPECT_EQ(engine.search_age, 4);
  // Hitting a during the new search protects it again; b stays old.
  EXPECT_EQ(Probe(a, WHITE, 0, 64).result, 1);
  // The age takes four bits, so the mask of 15 keeps the threat flag at bit 31 out of the
  // comparison.
  EXPECT_EQ((Bucket(a)[0].Load().packed >> 27) & 15, 4u);
  EXPECT_EQ((Bucket(a)[2].Load().packed >> 27) & 15, 3u);
  Store(fresh, WHITE, 2, 0, 64, EXACT);
  EXPECT_EQ(KeyOf(Bucket(a)[0]), a & ~HashKey(0xFFFF));
  EXPECT_EQ(KeyOf(Bucket(a)[1]), fresh & ~HashKey(0xFFFF));
  // Without the refresh, an entry of the previous search is replaced.
  AdvanceSearchAge();
  // The last hit gave a the age 4, and the search is now at 5. Its draft of 900 no longer protects
  // it against a store of depth 64, so it moves to e2.
  Store(b, WHITE, 3, 0, 64, EXACT);
  EXPECT_EQ(KeyOf(Bucket(a)[0]), b & ~HashKey(0xFFFF));
  EXPECT_EQ(KeyOf(Bucket(a)[2]), a & ~HashKey(0xFFFF));
}

// The age wraps within its four bits. Two steps back after one advance end one below the start:
// from 15 the age goes to 0, back to 15 and then to 14.
TEST(SearchAge, AdvancesAndStepsBackModuloSixteen) {
  struct Case {
    uint8_t age, next, previous;
  } cases[] = {{0, 1, 15}, {7, 8, 6}, {15, 0, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextSearchAge(c.age), c.next);
    EXPECT_EQ(PreviousSearchAge(c.age), c.previous);
    engine.search_age = c.age;
    AdvanceSearchAge();
    EXPECT_EQ(engine.search_age, c.next);
    StepBackSearchAge();
    StepBackSearchAge();
    EXPECT_EQ(engine.search_age, c.previous);
  }
  // This test does not use the fixture, so it has to reset the shared age itself.
  engine.search_age = 0;
}

TEST_F(TTTest, ClearEmptiesEveryEntry) {
  Store(BucketKey(40), WHITE, 5, 0, 64, EXACT);
  // The all-ones key selects the last bucket, so entries near the end of the table have to be
  // cleared too.
  Store(0xFFFFFFFFFFFFFFFFULL, BLACK, 5, 0, 64, EXACT);
  tt.Clear();
  for (uint32_t i = 0; i < tt.count + 5; ++i) ASSERT_EQ(tt.entries[i].Load().packed, 0u);
  EXPECT_EQ(Probe(BucketKey(40), WHITE, 0, 0).result, 0);
}

// Takes the words by value because argv needs writable strings; the pointers refer to this copy,
// which lives until the command has returned. The state must be 0 for rejected input as well.
std::string RunHash(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  int state = CmdHash(int(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(state, 0);
  return out;
}

const char kHashSyntax[] =
    "\n<< ERROR >>-\n\nThis syntax for this command ishash [ 524288 | 1024kb | 1M ]\n"
    "\nThe example command sets the hashtable size to 524288bytes,"
    "\n1024 kilobytes and 1 megabyte (1048576 bytes)\n";

// The byte count is turned into 16-byte entries and rounded down to a power of two, with 65536
// entries as the minimum. 3000000 bytes thus give 131072 entries, or 2048 KB. The smallest request
// accepted here is 1024; 1000 is refused with its own message.
TEST(HashCommand, MessagesAndResultingSize) {
  struct Case {
    std::vector<std::string> words;
    std::string output;
    uint32_t entries;  // 0: the table is left as it was
  } cases[] = {
      {{"hash", "1024"},
       "\n  New hash table size: 65536 entries\n     Memory requested: 1 KB"
       "\n     Memroy allocated: 1024 KB\n",
       65536},
      {{"hash", "3000000"},
       "\n  New hash table size: 131072 entries\n     Memory requested: 2930 KB"
       "\n     Memroy allocated: 2048 KB\n",
       131072},
      {{"hash", "64m"},
       "\n  New hash table size: 4194304 entries\n     Memory requested: 65536 KB"
       "\n     Memroy allocated: 65536 KB\n",
       4194304},
      {{"hash", "1M"}, "", 65536},
      {{"hash", "1mb"}, "", 65536},
      {{"hash", "1MB"}, "", 65536},
      {{"hash", "1024kb"}, "", 65536},
      {{"hash", "1048576"}, "", 65536},
      {{"hash", "1024k"},
       "\nERROR- Value entered was not correct.\n       Hash table size not altered.", 0},
      {{"hash", "8"},
       "\nERROR- Value entered was not correct.\n       Hash table size not altered.", 0},
      {{"hash", "-5000"},
       "\nERROR- Value entered was not correct.\n       Hash table size not altered.", 0},
      {{"hash", "1000"},
       "\nERROR- Requested value is too small.\n       Hash table size not altered.", 0},
      {{"hash"}, kHashSyntax, 0},
      {{"hashx", "1m"}, kHashSyntax, 0},
  };
  for (const Case& c : cases) {
    // Every case starts from 131072 entries, so a refused command can be recognised by the
    // unchanged size and table pointer.
    ResizeTranspositionTable(17);
    main_thread.key = 0x1234;
    TranspositionTable* before = engine.tt;
    std::string out = RunHash(c.words);
    std::string label = c.words.size() > 1 ? c.words[1] : c.words[0];
    // An empty expected output means that only the resulting size is checked, not that the command
    // prints nothing.
    if (!c.output.empty()) {
      EXPECT_EQ(out, c.output) << label;
    }
    if (c.entries == 0) {
      EXPECT_EQ(engine.tt, before) << label;
      EXPECT_EQ(engine.tt->EntryCount(), 131072u) << label;
    } else {
      EXPECT_EQ(engine.tt->EntryCount(), c.entries) << label;
      // The entry count is a power of two, so its trailing zero bits give the exponent: 65536
      // gives 16.
      EXPECT_EQ(int(engine.tt_exponent), std::countr_zero(c.entries)) << label;
      // Resizing replaces the table but must leave the position key of the main thread alone.
      EXPECT_EQ(main_thread.key, 0x1234u) << label;
      EXPECT_EQ(engine.tt->entries[0].Load().packed, 0u) << label;
    }
  }
}

// The megabytes follow from 16 bytes an entry: 1048576 entries make 16 and 65536 make 1. The count
// is padded on the left, so both lines have the same column for it.
TEST(HashCommand, SizeReportLine) {
  ResizeTranspositionTable(20);
  testing::internal::CaptureStdout();
  PrintMainHashSize();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nMain hash:  1048576 entries, size of each entry=  16 (16 Mbytes)");
  ResizeTranspositionTable(16);
  testing::internal::CaptureStdout();
  PrintMainHashSize();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nMain hash:    65536 entries, size of each entry=  16 (1 Mbytes)");
}

}  // namespace

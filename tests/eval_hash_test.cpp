// The pawn and evaluation hash tables: bucket rules (the pawn table's first
// entry is never replaced once filled; an evaluation bucket keeps the four
// latest stores), the flags byte as part of an evaluation entry's identity,
// clearing and resizing, the `phash` command and the size lines.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "eval_support.h"

namespace {

using evaltest::EvalFixture;

// Keys sharing the low 32 bits address the same bucket in every table size.
constexpr HashKey kSameBucket(HashKey low, HashKey high) { return (high << 32) | low; }

PawnRecord RecordWithScore(int score) {
  PawnRecord r = kEmptyPawnRecord;
  r.structure_score = score;
  return r;
}

TEST(PawnHashTable, FreshEntriesHoldTheEmptyRecord) {
  PawnHashTable t(8);
  EXPECT_EQ(t.EntryCount(), 256u);
  for (uint32_t i = 0; i < t.EntryCount() + 5; ++i) {
    EXPECT_EQ(t.entries[i].key, 0u);
    EXPECT_EQ(t.entries[i].record.open_files, 0xFF);
    EXPECT_EQ(t.entries[i].record.structure_score, 0);
    EXPECT_EQ(t.entries[i].record.side[WHITE].files, 0);
  }
  EXPECT_EQ(t.Probe(0x1234), nullptr);
}

TEST(PawnHashTable, FirstEntryOfABucketIsNeverReplaced) {
  PawnHashTable t(8);
  const HashKey a = kSameBucket(0x77, 1), b = kSameBucket(0x77, 2), c = kSameBucket(0x77, 3);
  t.Store(a, RecordWithScore(1));
  t.Store(b, RecordWithScore(2));
  t.Store(c, RecordWithScore(3));
  ASSERT_NE(t.Probe(a), nullptr);
  EXPECT_EQ(t.Probe(a)->structure_score, 1);
  EXPECT_EQ(t.Probe(b), nullptr) << "the second entry is overwritten by every later store";
  ASSERT_NE(t.Probe(c), nullptr);
  EXPECT_EQ(t.Probe(c)->structure_score, 3);
  // Storing the first key again does not take the first entry away from it.
  t.Store(a, RecordWithScore(4));
  EXPECT_EQ(t.Probe(a)->structure_score, 1);
  EXPECT_EQ(t.Probe(c), nullptr);
}

TEST(PawnHashTable, LastBucketUsesASpareEntry) {
  PawnHashTable t(8);
  const HashKey a = kSameBucket(255, 1), b = kSameBucket(255, 2);
  t.Store(a, RecordWithScore(10));
  t.Store(b, RecordWithScore(20));
  EXPECT_EQ(t.entries[256].key, b);
  EXPECT_EQ(t.Probe(b)->structure_score, 20);
}

TEST(PawnHashTable, ClearAndResize) {
  PawnHashTable t(8);
  const HashKey key = 0xABCD;
  t.Store(key, RecordWithScore(5));
  ASSERT_NE(t.Probe(key), nullptr);
  t.Clear();
  EXPECT_EQ(t.Probe(key), nullptr);
  EXPECT_EQ(t.entries[0xABCD & 255].record.open_files, 0xFF);
  ASSERT_TRUE(t.Resize(3));  // below the minimum: raised to 8
  EXPECT_EQ(t.EntryCount(), 256u);
  ASSERT_TRUE(t.Resize(10));
  EXPECT_EQ(t.EntryCount(), 1024u);
}

TEST(EvalHashTable, BucketKeepsTheFourLatestStoresAndFlagsIdentity) {
  EvalHashTable t(16);
  EXPECT_EQ(t.EntryCount(), 65536u);
  // Low words 8 to 11 address one bucket: a cache line of four entries.
  const HashKey a = kSameBucket(9, 1), b = kSameBucket(8, 2), c = kSameBucket(11, 3), d = kSameBucket(10, 4);
  Score s = 0;
  EXPECT_FALSE(t.Probe(a, 0, &s));
  t.Store(a, 0x10, 111);
  EXPECT_FALSE(t.Probe(a, 0x00, &s)) << "same key, other flags";
  ASSERT_TRUE(t.Probe(a, 0x10, &s));
  EXPECT_EQ(s, 111);
  t.Store(b, 0, 222);
  t.Store(c, 0, 333);
  // The same key with another flags byte is an entry of its own.
  t.Store(a, 0x01, 444);
  for (const auto& [key, flags, score] : {std::tuple{a, 0x10u, 111}, {b, 0u, 222}, {c, 0u, 333}, {a, 0x01u, 444}}) {
    ASSERT_TRUE(t.Probe(key, flags, &s)) << score;
    EXPECT_EQ(s, score);
  }
  EXPECT_EQ(t.Bucket(a), t.entries + 8);
  EXPECT_EQ(t.entries[8].score, 444) << "the latest store comes first";
  // A fifth store drops the oldest.
  t.Store(d, 0, 555);
  EXPECT_FALSE(t.Probe(a, 0x10, &s));
  for (const auto& [key, flags, score] : {std::tuple{b, 0u, 222}, {c, 0u, 333}, {a, 0x01u, 444}, {d, 0u, 555}}) {
    ASSERT_TRUE(t.Probe(key, flags, &s)) << score;
    EXPECT_EQ(s, score);
  }
  EXPECT_FALSE(t.Probe(kSameBucket(12, 4), 0, &s)) << "the next bucket";
}

TEST(EvalHashTable, ForgetAndClear) {
  EvalHashTable t(16);
  const HashKey a = kSameBucket(65535, 1), b = kSameBucket(65535, 2);
  Score s = 0;
  t.Store(a, 0, 1);
  t.Store(b, 0, 2);
  t.Store(a, 5, 3);
  EXPECT_EQ(t.Bucket(a), t.entries + 65532) << "the last bucket lies inside the table";
  t.Forget(a);  // every entry of the key, whatever its flags
  EXPECT_FALSE(t.Probe(a, 0, &s));
  EXPECT_FALSE(t.Probe(a, 5, &s));
  EXPECT_TRUE(t.Probe(b, 0, &s));
  t.Forget(b);
  EXPECT_FALSE(t.Probe(b, 0, &s));
  t.Store(a, 0, 3);
  t.Clear();
  EXPECT_FALSE(t.Probe(a, 0, &s));
  ASSERT_TRUE(t.Resize(2));
  EXPECT_EQ(t.EntryCount(), 65536u);
}

class EvaluationHash : public EvalFixture {};

TEST_F(EvaluationHash, EvaluateStoresAndReusesItsResult) {
  const Color side = Load("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  const Score first = Evaluate(side, 0);
  Score stored = 0;
  ASSERT_TRUE(engine.eval_hash->Probe(main_thread.key, EvalFlags(engine.pos, side, 0), &stored));
  EXPECT_EQ(stored, first);
  // A hit returns the stored score without evaluating.
  engine.eval_hash->Forget(main_thread.key);
  engine.eval_hash->Store(main_thread.key, EvalFlags(engine.pos, side, 0), 4242);
  EXPECT_EQ(Evaluate(side, 0), 4242);
  // The pawn record was stored under the pawn key.
  ASSERT_NE(engine.pawn_hash->Probe(main_thread.pawn_key), nullptr);
  EXPECT_EQ(engine.pawn_hash->Probe(main_thread.pawn_key)->passed_score, ComputePawnRecord(engine.pos).passed_score);
}

TEST_F(EvaluationHash, CastlingHistorySinceTheRootIsPartOfTheIdentity) {
  const Color side = Load("r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  const Score at_root = Evaluate(side, 0);
  engine.pos.castle_rights[1] = 0x0F;
  EXPECT_EQ(Evaluate(side, 1), at_root) << "no right lost: same flags byte, same entry";
  engine.pos.castle_rights[1] = 0x07;  // White lost O-O since the root
  const Score lost = Evaluate(side, 1);
  // -175 for the lost right; the king on e1 now counts the queen-side
  // shelter (+20) since only O-O-O is left.
  EXPECT_EQ(lost, at_root - 175 + 20);
  engine.pos.castle_rights[2] = 0x0B;  // White lost O-O-O instead
  EXPECT_EQ(Evaluate(side, 2), at_root - 75 + 20);
  EXPECT_EQ(EvalFlags(engine.pos, side, 1), 0x08u);
  EXPECT_EQ(EvalFlags(engine.pos, BLACK, 2), 0x14u);
}

TEST_F(EvaluationHash, FlagsByteCarriesTheCastledStateOnlyWithLostRights) {
  Load("r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  engine.pos.castled[WHITE] = 300;
  engine.pos.castled[BLACK] = 200;
  engine.pos.castle_rights[1] = 0x0F;
  EXPECT_EQ(EvalFlags(engine.pos, WHITE, 1), 0x00u);
  EXPECT_EQ(EvalFlags(engine.pos, BLACK, 1), 0x10u);
  engine.pos.castle_rights[1] = 0x00;
  EXPECT_EQ(EvalFlags(engine.pos, WHITE, 1), 0x6Fu);
}

struct PhashCase {
  std::vector<std::string> words;
  std::string expected;  // the whole output
  int entries;           // entries afterwards
};

TEST_F(EvaluationHash, PhashCommand) {
  const std::string syntax =
      "\n<< ERROR >>-\n\nThis syntax for this command isphash [ 524288 | 1024kb | 1M ]\n"
      "\nThe example command sets the pawn hashtable size to524288 bytes,"
      "\n1024 kilobytes and 1 megabyte (1048576 bytes)\n";
  const std::string kept = "\n       Pawn hash table size not altered.";
  const PhashCase cases[] = {
      {{"phash"}, syntax, 256},
      {{"hash", "1M"}, syntax, 256},
      {{"phash", "8"}, "\nERROR- Value entered was not correct." + kept, 256},
      {{"phash", "1024k"}, "\nERROR- Value entered was not correct." + kept, 256},
      {{"phash", "-64m"}, "\nERROR- Value entered was not correct." + kept, 256},
      {{"phash", "1000"}, "\nERROR- Requested value is too small." + kept, 256},
      {{"phash", "1M"},
       "\n  New pawn hash table size: 16384 entries\n          Memory requested: 1024 KB"
       "\n          Memroy allocated: 1024 KB\n",
       16384},
      {{"phash", "1024"},
       "\n  New pawn hash table size: 256 entries\n          Memory requested: 1 KB"
       "\n          Memroy allocated: 16 KB\n",
       256},
      {{"phash", "3000000"},
       "\n  New pawn hash table size: 32768 entries\n          Memory requested: 2930 KB"
       "\n          Memroy allocated: 2048 KB\n",
       32768},
  };
  engine.pawn_hash->Resize(8);
  engine.pawn_exponent = 8;
  main_thread.pawn_key = 0x5151;
  for (const PhashCase& c : cases) {
    std::vector<char*> argv;
    std::vector<std::string> words = c.words;
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    const int state = CmdPhash(int(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state, 0);
    EXPECT_EQ(out, c.expected) << c.words.back();
    EXPECT_EQ(engine.pawn_hash->EntryCount(), uint32_t(c.entries)) << c.words.back();
    EXPECT_EQ(1u << engine.pawn_exponent, uint32_t(c.entries)) << c.words.back();
    EXPECT_EQ(main_thread.pawn_key, 0x5151u);
  }
  engine.pawn_hash->Resize(8);
  engine.pawn_exponent = 8;
}

TEST_F(EvaluationHash, SizeReportLines) {
  const uint8_t pawn = engine.pawn_exponent, eval = engine.eval_exponent;
  engine.pawn_exponent = 18;
  engine.eval_exponent = 20;
  testing::internal::CaptureStdout();
  PrintPawnHashSize();
  PrintEvalHashSize();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\nPawn hash:   262144 entries, size of each entry=  64 (16 Mbytes)"
            "\nEval hash:  1048576 entries, size of each entry=  16 (16 Mbytes)");
  engine.pawn_exponent = pawn;
  engine.eval_exponent = eval;
}

}  // namespace

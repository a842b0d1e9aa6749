// Repetition table buckets, rebuilding from the game record, the draw value
// and contempt.
#include "engine/rephash.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"

namespace {

// Keys sharing one two-entry bucket.
HashKey SameIndex(uint32_t n) { return (HashKey(n) << 32) | 0x0155u; }
constexpr uint32_t kIndex = 0x0155;

class RepTest : public ::testing::Test {
 protected:
  // The table is 128 KB; keep it off the stack.
  std::unique_ptr<RepetitionTable> table = std::make_unique<RepetitionTable>();
  RepetitionTable& rep = *table;
};

TEST_F(RepTest, CountsOccurrencesPerKeyAndSide) {
  const HashKey k = 0x0123456789ABCDEFULL;
  EXPECT_EQ(rep.Count(WHITE, k), 0);
  rep.Add(WHITE, k);
  rep.Add(WHITE, k);
  EXPECT_EQ(rep.Count(WHITE, k), 2);
  EXPECT_EQ(rep.Count(BLACK, k), 0);
  rep.Add(BLACK, k);
  EXPECT_EQ(rep.Count(BLACK, k), 1);
  EXPECT_EQ(rep.Count(WHITE, k), 2);
  // The entry keeps key bits 8..63, the count and the side bit.
  const uint32_t i = uint32_t(k) & 16383;
  EXPECT_EQ(rep.entry[i], (k >> 8) | (uint64_t(2) << 56));
  EXPECT_EQ(rep.entry[i + 1], (k >> 8) | (uint64_t(1) << 56) | (uint64_t(1) << 63));
  // Removing one occurrence lowers the count.
  rep.Remove(WHITE, k);
  EXPECT_EQ(rep.Count(WHITE, k), 1);
}

TEST_F(RepTest, TwoPositionsShareABucketAndAThirdIsIgnored) {
  const HashKey a = SameIndex(1), b = SameIndex(2), c = SameIndex(3);
  rep.Add(WHITE, a);
  rep.Add(WHITE, b);
  rep.Add(WHITE, c);
  rep.Add(WHITE, b);
  EXPECT_EQ(rep.Count(WHITE, a), 1);
  EXPECT_EQ(rep.Count(WHITE, b), 2);
  EXPECT_EQ(rep.Count(WHITE, c), 0);
  EXPECT_EQ(rep.entry[kIndex + 2], 0u);
  // Removing the unrecorded position changes nothing.
  rep.Remove(WHITE, c);
  EXPECT_EQ(rep.Count(WHITE, a), 1);
  EXPECT_EQ(rep.Count(WHITE, b), 2);
}

TEST_F(RepTest, RemovingTheLastOccurrenceEmptiesTheSlot) {
  const HashKey a = SameIndex(1), b = SameIndex(2), c = SameIndex(3);
  rep.Add(WHITE, a);
  rep.Add(BLACK, b);
  rep.Remove(WHITE, a);
  EXPECT_EQ(rep.entry[kIndex], 0u);
  EXPECT_EQ(rep.Count(BLACK, b), 1);
  // A freed first slot takes a new position although the second is in use.
  rep.Add(WHITE, c);
  EXPECT_EQ(rep.entry[kIndex], (c >> 8) | (uint64_t(1) << 56));
  // With the first slot empty, an occurrence of the second slot's position
  // counts there instead of starting a new entry.
  rep.Remove(WHITE, c);
  rep.Add(BLACK, b);
  EXPECT_EQ(rep.entry[kIndex], 0u);
  EXPECT_EQ(rep.Count(BLACK, b), 2);
  rep.Remove(BLACK, b);
  rep.Remove(BLACK, b);
  EXPECT_EQ(rep.entry[kIndex + 1], 0u);
  rep.Remove(BLACK, b);
  EXPECT_EQ(rep.Count(BLACK, b), 0);
}

TEST_F(RepTest, CountSaturatesInsteadOfFlippingTheSide) {
  const HashKey k = SameIndex(7);
  for (int i = 0; i < 200; ++i) rep.Add(WHITE, k);
  EXPECT_EQ(rep.Count(WHITE, k), 127);
  EXPECT_EQ(rep.Count(BLACK, k), 0);
}

TEST_F(RepTest, LastBucketUsesTheSpareEntry) {
  const HashKey a = 0xAAAA000000003FFFULL, b = 0xBBBB000000003FFFULL;
  rep.Add(WHITE, a);
  rep.Add(WHITE, b);
  EXPECT_EQ(rep.Count(WHITE, a), 1);
  EXPECT_EQ(rep.Count(WHITE, b), 1);
  EXPECT_NE(rep.entry[16384], 0u);
  rep.Clear();
  EXPECT_EQ(rep.entry[16384], 0u);
  EXPECT_EQ(rep.Count(WHITE, a), 0);
}

GamePosition Record(HashKey key, Color side) {
  GamePosition g{};
  g.key = key;
  g.side = side;
  g.bb[WHITE][KING] = uint64_t(1) << E1;
  g.bb[BLACK][KING] = uint64_t(1) << E8;
  return g;
}

TEST(RepetitionsFromGame, CountsTheGameUpToTheCurrentEntry) {
  engine.game = {Record(100, WHITE), Record(200, BLACK), Record(100, WHITE), Record(200, BLACK),
                 Record(300, WHITE)};
  engine.current_pos = 3;
  engine.rep.Add(WHITE, 999);
  FillRepetitionsFromGame();
  EXPECT_EQ(engine.rep.Count(WHITE, 100), 2);
  EXPECT_EQ(engine.rep.Count(BLACK, 200), 2);
  EXPECT_EQ(engine.rep.Count(WHITE, 200), 0);
  EXPECT_EQ(engine.rep.Count(WHITE, 300), 0);  // beyond current_pos
  EXPECT_EQ(engine.rep.Count(WHITE, 999), 0);  // cleared first
}

TEST(RepetitionsFromGame, BlankPlaceholderIsSkipped) {
  // A blank record has key 0 and White to move; it must not be counted.
  engine.game = {GamePosition{}, Record(0, WHITE), Record(500, BLACK)};
  engine.current_pos = 2;
  FillRepetitionsFromGame();
  EXPECT_EQ(engine.rep.Count(WHITE, 0), 1);
  EXPECT_EQ(engine.rep.Count(BLACK, 500), 1);
  // A real first record is counted.
  engine.game = {Record(0, WHITE), Record(500, BLACK)};
  engine.current_pos = 1;
  FillRepetitionsFromGame();
  EXPECT_EQ(engine.rep.Count(WHITE, 0), 1);
  engine.game.clear();
  engine.current_pos = 0;
  engine.rep.Clear();
}

TEST(RepetitionsFromGame, SizeReportLine) {
  testing::internal::CaptureStdout();
  PrintRepHashSize();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Rep hash:    16384 entries, size of each entry=   8 (0.125 Mbytes)");
}

TEST(Contempt, FromRatingsAndDrawScorePerSide) {
  struct Case {
    int engine_rating, opponent_rating;
    int32_t contempt;
  } cases[] = {
      {2400, 2600, 50}, {2600, 2400, -50}, {2000, 2050, 0}, {2050, 2000, 0},
      {2000, 2051, 12}, {1500, 1500, 0},   {1000, 2400, 350}, {2400, 2499, 24},
  };
  for (const Case& c : cases) {
    engine.contempt = 999;
    SetContempt(c.engine_rating, c.opponent_rating);
    EXPECT_EQ(engine.contempt, c.contempt) << c.engine_rating << " v " << c.opponent_rating;
    EXPECT_EQ(DrawScore(WHITE), c.contempt);
    EXPECT_EQ(DrawScore(BLACK), -c.contempt);
  }
  engine.contempt = 0;
}

}  // namespace

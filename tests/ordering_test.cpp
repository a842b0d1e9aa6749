// Tests of move ordering: the stable sort, killer replacement, history
// bonuses and halving, and the staged picker (every move offered once, the
// tried list, SEE batches, killers by ply, history versus SEE order).
#include <algorithm>
#include <map>

#include "engine/movegen.h"
#include "engine/ordering.h"
#include "engine/see.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

using Ordering = SearchFixture;

TEST_F(Ordering, StableSortIsDescendingAndKeepsTiesInOrder) {
  struct Case {
    std::vector<int32_t> scores;
  };
  const Case cases[] = {
      {{3, 1, 3, 2, 3}},
      {{-5, 0, 7, 7, -5, 100, 0}},
      {{1}},
      {{2, 2, 2}},
      {{9, 8, 7, 6}},
      {{6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    const int n = int(c.scores.size());
    const int first = 100;  // anywhere in the stack
    for (int i = 0; i < n; ++i) {
      main_thread.move_stack[first + i] = Move(i + 1);  // the original position as tag
      main_thread.move_order[first + i] = c.scores[i];
    }
    StableSortByScore(first, first + n);
    std::vector<std::pair<int32_t, Move>> expected;
    for (int i = 0; i < n; ++i) expected.push_back({c.scores[i], Move(i + 1)});
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(main_thread.move_order[first + i], expected[i].first);
      EXPECT_EQ(main_thread.move_stack[first + i], expected[i].second) << "position " << i;
    }
  }
}

TEST_F(Ordering, KillerReplacementAndPromotionToSlotA) {
  // Each step: the move and mate flag given, then slots A and B expected.
  struct Step {
    Move move;
    bool mate;
    Move a;
    int a_count;
    Move b;
    int b_count;
  };
  const Step steps[] = {
      {10, false, 0, 0, 10, 1},   // a new move goes to B
      {10, false, 10, 2, 0, 0},   // B counts more than A: the slots swap
      {20, false, 10, 2, 20, 1},  // a new move replaces B, never A
      {30, true, 10, 2, 30, 1},   // ... again
      {30, false, 10, 2, 30, 2},  // equal counts: no swap
      {30, false, 30, 3, 10, 2},  // B climbs into A
      {30, true, 30, 4, 10, 2},   // A's count and flag
      {40, false, 30, 4, 40, 1},
  };
  const int ply = 5;
  engine.killers[ply][0] = engine.killers[ply][1] = KillerSlot{};
  for (const Step& s : steps) {
    UpdateKillers(ply, s.move, s.mate);
    const KillerSlot& a = engine.killers[ply][0];
    const KillerSlot& b = engine.killers[ply][1];
    EXPECT_EQ(a.move, s.a);
    EXPECT_EQ(a.count, s.a_count);
    EXPECT_EQ(b.move, s.b);
    EXPECT_EQ(b.count, s.b_count);
    if (s.move == a.move) {
      EXPECT_EQ(a.mate, s.mate ? 1 : 0);
    }
    if (s.move == b.move) {
      EXPECT_EQ(b.mate, s.mate ? 1 : 0);
    }
  }
  // Other plies are untouched.
  EXPECT_EQ(engine.killers[ply - 1][0].move, 0u);
  EXPECT_EQ(engine.killers[ply + 1][1].move, 0u);
}

TEST_F(Ordering, HistoryBonusAndHalvingOfOneSubTable) {
  for (auto& s : engine.history)
    for (auto& t : s) std::fill(std::begin(t), std::end(t), 0);
  const Move knight = EncodeMove(NORMAL, F3, G1, KNIGHT, KING, WHITE);
  const Move bishop = EncodeMove(NORMAL, C4, F1, BISHOP, KING, WHITE);  // shares class 0
  const Move queen = EncodeMove(NORMAL, H5, D1, QUEEN, KING, WHITE);
  const Move pawn = EncodeMove(NORMAL, E4, E3, PAWN, KING, WHITE);
  const Move king = EncodeMove(NORMAL, F1, E1, KING, KING, WHITE);
  struct Bonus {
    int depth;
    int32_t bonus;
  };
  const Bonus bonuses[] = {{64, 256}, {256, 4096}, {130, 1024}, {3, 0}, {448, 12544}};
  for (const Bonus& b : bonuses) {
    const int32_t before = engine.history[WHITE][1][FromToIndex(queen)];
    UpdateHistory(WHITE, b.depth, queen);
    EXPECT_EQ(engine.history[WHITE][1][FromToIndex(queen)] - before, b.bonus) << b.depth;
  }
  EXPECT_EQ(HistoryClass(KNIGHT), HistoryClass(BISHOP));

  // Fill: class 0 of White near the limit, with odd values to see rounding.
  engine.history[WHITE][0][FromToIndex(knight)] = kHistoryLimit - 4096;
  engine.history[WHITE][0][FromToIndex(bishop)] = 7;
  engine.history[WHITE][2][FromToIndex(pawn)] = 999;
  engine.history[WHITE][3][FromToIndex(king)] = 555;
  engine.history[BLACK][0][FromToIndex(knight)] = 333;
  const int32_t queen_value = engine.history[WHITE][1][FromToIndex(queen)];

  UpdateHistory(WHITE, 256, knight);  // reaches exactly 1048576
  EXPECT_EQ(engine.history[WHITE][0][FromToIndex(knight)], kHistoryLimit / 2);
  EXPECT_EQ(engine.history[WHITE][0][FromToIndex(bishop)], 3);
  EXPECT_EQ(engine.history[WHITE][1][FromToIndex(queen)], queen_value);
  EXPECT_EQ(engine.history[WHITE][2][FromToIndex(pawn)], 999);
  EXPECT_EQ(engine.history[WHITE][3][FromToIndex(king)], 555);
  EXPECT_EQ(engine.history[BLACK][0][FromToIndex(knight)], 333);

  // Below the limit nothing is halved.
  UpdateHistory(WHITE, 64, bishop);
  EXPECT_EQ(engine.history[WHITE][0][FromToIndex(knight)], kHistoryLimit / 2);
  EXPECT_EQ(engine.history[WHITE][0][FromToIndex(bishop)], 3 + 256);
}

// Runs the picker to the end, as the search consumes it: moves of the later
// stages that were already tried are skipped.
struct Picked {
  std::vector<Move> moves;
  std::vector<int> stages;
  std::map<int, std::vector<Move>> batches;  // by stage
};

Picked RunPicker(Color side, int ply, int node_type, bool in_check, int probe, Move hash_move) {
  Picked out;
  MovePicker picker(side, ply, node_type, in_check, probe, hash_move, 200);
  MoveBatch b;
  while (picker.Next(b)) {
    const bool own_stage = b.stage == kStageHashMove || b.stage == kStageMateKillers || b.stage == kStageKillers;
    for (int i = b.first; i < b.last; ++i) {
      out.batches[b.stage].push_back(main_thread.move_stack[i]);
      if (!own_stage && picker.Tried(main_thread.move_stack[i])) continue;
      out.moves.push_back(main_thread.move_stack[i]);
      out.stages.push_back(b.stage);
    }
  }
  return out;
}

Move Find(Color side, const char* text) {
  Move m = 0;
  EXPECT_TRUE(ParseMove(engine.Current(), side, text, &m)) << text;
  return m;
}

// SeeOrder hands out the moves in the order of the stable sort by SEE, both
// when the first move is settled by its exchange alone (a hanging queen, a
// lone capture among quiet moves) and when the whole range must be scored
// (the best bound is a defended piece; equal scores keep the generated order).
TEST_F(Ordering, SeeOrderEqualsTheStableSortBySee) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "4k3/8/2q5/8/4N3/8/8/4K3 w - - 0 1",                 // Nxc6 wins the queen outright
      "4k3/1p6/2r5/8/4N3/8/3p4/4K3 w - - 0 1",             // Nxc6 is met by bxc6, Kxd2 is clean
      "4k3/8/8/2p1p3/3P4/8/8/4K3 w - - 0 1",               // dxc5 and dxe5: equal, in generated order
      "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",                   // evasions
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  };
  // The ranges: each position's captures and all its moves, and given lists.
  struct Range {
    const char* fen;
    std::vector<const char*> moves;  // empty: generated
  };
  std::vector<Range> ranges;
  for (const char* fen : fens) ranges.push_back({fen, {}});
  // dxe5 (e5 held by d6) scores 0 like the earlier king move: the king
  // move stays first although the capture's bound is higher.
  ranges.push_back({"4k3/8/3p4/4p3/3P4/8/8/4K3 w - - 0 1", {"Kd1", "dxe5"}});
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.fen);
    Load(r.fen);
    const Color side = Side();
    for (bool captures_only : {true, false}) {
      std::vector<Move> moves(kMaxMoves);
      if (!r.moves.empty()) {
        moves.clear();
        for (const char* text : r.moves) moves.push_back(Find(side, text));
      } else {
        moves.resize(captures_only ? GenerateCaptures(engine.pos, side, 0, moves.data())
                                   : GenerateAll(engine.pos, side, 0, moves.data()));
      }
      std::vector<std::pair<Score, Move>> expected;
      for (Move m : moves) expected.push_back({See(engine.pos, side, m), m});
      std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first > b.first; });
      const int first = 300, last = first + int(moves.size());
      std::copy(moves.begin(), moves.end(), main_thread.move_stack + first);
      SeeOrder order;
      order.Start(engine.pos, side, first, last);
      for (int i = first; i < last; ++i) {
        EXPECT_EQ(order.Take(i), expected[i - first].first) << "place " << i - first;
        EXPECT_EQ(main_thread.move_stack[i], expected[i - first].second) << "place " << i - first;
      }
    }
  }
}

TEST_F(Ordering, PickerOffersEveryMoveOnceWhateverTheKillers) {
  struct Case {
    const char* fen;
    const char* hash;     // or null
    const char* killer_a; // or null
    const char* killer_b; // or null
    bool killer_a_mate;
  };
  const Case cases[] = {
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "Bb5", "Bb5", "d4", false},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "Nxe5", "Nxe5", "Bc4", true},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "Bxa6", "Qxf6", "Nxg6", false},
      {"4k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1", "b8=Q", "Kf2", "b8=N", false},
      {"4k3/1P6/8/8/8/8/6p1/4K2R b - - 0 1", "g1=Q+", "Kd7", "gxh1=N", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    const Color side = Side();
    const int ply = 3;
    MoveRootStateTo(ply);
    engine.killers[ply][0] = KillerSlot{3, c.killer_a ? Find(side, c.killer_a) : 0, uint8_t(c.killer_a_mate)};
    engine.killers[ply][1] = KillerSlot{1, c.killer_b ? Find(side, c.killer_b) : 0, 0};
    const Move hash = c.hash ? Find(side, c.hash) : 0;
    for (int probe : {0, 1, 2}) {
      const Picked picked = RunPicker(side, ply, 1, false, probe, hash);
      std::vector<Move> all(kMaxMoves);
      all.resize(GenerateAll(engine.pos, side, ply, all.data()));
      EXPECT_EQ(std::vector<Move>(picked.moves).size(), all.size()) << "probe " << probe;
      std::vector<Move> a = picked.moves, b = all;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b) << "probe " << probe;
      if (probe != 0 && hash) {
        EXPECT_EQ(picked.moves.front(), hash);
        EXPECT_EQ(picked.stages.front(), kStageHashMove);
      }
    }
  }
}

TEST_F(Ordering, CapturesSplitBySeeAndALoneLosingCaptureComesEarly) {
  struct Case {
    const char* fen;
    std::vector<const char*> good;    // stage 3, in order
    std::vector<const char*> losing;  // stage 8
  };
  const Case cases[] = {
      // The only capture loses the queen for a pawn: still searched with the good ones.
      {"4k3/4p3/3p4/8/8/8/8/3QK3 w - - 0 1", {"Qxd6"}, {}},
      // Two captures: the winning one first, the losing one late.
      {"4k3/4p3/3p4/8/r7/8/8/3QK3 w - - 0 1", {"Qxa4"}, {"Qxd6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    MoveRootStateTo(1);
    const Picked picked = RunPicker(WHITE, 1, 1, false, 0, 0);
    auto texts = [&](int stage) {
      std::vector<Move> v;
      auto it = picked.batches.find(stage);
      if (it != picked.batches.end()) v = it->second;
      return v;
    };
    std::vector<Move> good, losing;
    for (const char* t : c.good) good.push_back(Find(WHITE, t));
    for (const char* t : c.losing) losing.push_back(Find(WHITE, t));
    EXPECT_EQ(texts(kStageGoodCaptures), good);
    EXPECT_EQ(texts(kStageLosingCaptures), losing);
  }
}

TEST_F(Ordering, KillersOfTwoPliesBackFromPlyThreeOn) {
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const Move d4 = Find(WHITE, "d4");
  const Move bc4 = Find(WHITE, "Bc4");
  for (int ply : {1, 2, 3, 4}) {
    MoveRootStateTo(ply);
    for (auto& k : engine.killers) k[0] = k[1] = KillerSlot{};
    engine.killers[ply - 2 >= 0 ? ply - 2 : 0][0] = KillerSlot{2, d4, 0};
    engine.killers[ply - 2 >= 0 ? ply - 2 : 0][1] = KillerSlot{1, bc4, 0};
    const Picked picked = RunPicker(WHITE, ply, 1, false, 0, 0);
    const auto it = picked.batches.find(kStageKillers);
    if (ply > 2) {
      ASSERT_NE(it, picked.batches.end()) << ply;
      EXPECT_EQ(it->second, (std::vector<Move>{d4, bc4})) << ply;
    } else {
      EXPECT_EQ(it, picked.batches.end()) << ply;
    }
  }
}

TEST_F(Ordering, QuietMovesByHistoryExceptAtExpectedAllNodes) {
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  MoveRootStateTo(1);
  for (auto& s : engine.history)
    for (auto& t : s) std::fill(std::begin(t), std::end(t), 0);
  const Move h3 = Find(WHITE, "h3");
  engine.history[WHITE][HistoryClass(PAWN)][FromToIndex(h3)] = 5000;

  const Picked pv = RunPicker(WHITE, 1, 1, false, 0, 0);
  ASSERT_FALSE(pv.batches.at(kStageSafeQuiet).empty());
  EXPECT_EQ(pv.batches.at(kStageSafeQuiet).front(), h3);

  // At an expected all node the safe quiet moves stay in SEE order: the
  // same order as the quiet generator's moves sorted by SEE alone.
  const Picked all_node = RunPicker(WHITE, 1, -1, false, 0, 0);
  const std::vector<Move>& got = all_node.batches.at(kStageSafeQuiet);
  EXPECT_NE(got.front(), h3);
  const int n = GenerateQuiet(engine.pos, WHITE, 1, main_thread.move_stack + 300);
  const int safe = OrderBySEE(WHITE, 300, 300 + n);
  EXPECT_EQ(got, std::vector<Move>(main_thread.move_stack + 300, main_thread.move_stack + 300 + safe));
}

TEST_F(Ordering, EvasionsWithTheHashMoveFirstAndTheirExtensionBase) {
  struct Case {
    const char* fen;
    const char* hash;
    int base;
  };
  const Case cases[] = {
      {"7k/8/8/8/8/8/6q1/7K w - - 0 1", nullptr, 64},                  // a single evasion
      {"4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1", nullptr, 32},               // double check
      {"4k3/8/8/8/8/2N5/3P1P2/r3K3 w - - 0 1", "Ke2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    MoveRootStateTo(2);
    const Move hash = c.hash ? Find(WHITE, c.hash) : 0;
    MovePicker picker(WHITE, 2, 1, true, hash ? 1 : 0, hash, 50);
    MoveBatch b;
    ASSERT_TRUE(picker.Next(b));
    EXPECT_EQ(b.stage, kStageEvasions);
    EXPECT_EQ(b.extension_base, c.base);
    if (hash) {
      EXPECT_EQ(main_thread.move_stack[b.first], hash);
    }
    EXPECT_FALSE(picker.Next(b));  // no other stage follows
  }
}

}  // namespace
}  // namespace searchtest

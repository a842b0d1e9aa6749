// Test support for the search tests: a fixture that builds the tables, sets
// up a game record from FEN text and moves, runs Think with its output
// captured, and prepares the search state for calling the node procedures
// directly; plus an independent brute-force mate solver used as an oracle.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "console/search_output.h"
#include "engine/attacks.h"
#include "engine/engine.h"
#include "engine/evalhash.h"
#include "engine/fen.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/pawnhash.h"
#include "engine/recognizers.h"
#include "engine/search.h"
#include "engine/search_internal.h"
#include "engine/tt.h"
#include "frontend_fixture.h"

namespace searchtest {

inline void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitKeyTables();
  InitAttackTables();
  InitRecognizers();
}

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitOnce();
    ResetFrontEnd();
    if (!engine.tt) engine.tt = new TranspositionTable(16);
    if (!engine.pawn_hash) engine.pawn_hash = new PawnHashTable(8);
    if (!engine.eval_hash) engine.eval_hash = new EvalHashTable(16);
    engine.contempt = 0;
    engine.search_type = SEARCH_FIXED_DEPTH;
    engine.max_depth = 6;
    engine.poll_interval = 100000;
    ics_connected = false;
    test_move_list.Clear();
    test_solved = false;
    for (auto& k : engine.killers) k[0] = k[1] = KillerSlot{};
    for (auto& side : engine.history)
      for (auto& t : side)
        for (auto& c : t) c = 0;
  }

  // The game record: the FEN position followed by the moves (any accepted
  // notation), the last position current. Tables cleared, age reset.
  void Load(const std::string& fen, const std::vector<std::string>& moves = {}) {
    GamePosition g{};
    ASSERT_EQ(ReadFen(fen.c_str(), g), 0) << fen;
    Position p;
    BuildPosition(g, p);
    g.key = PositionKey(p, 0);
    engine.game.assign(1, g);
    for (const std::string& text : moves) {
      const GamePosition& last = engine.game.back();
      Move m = 0;
      ASSERT_TRUE(ParseMove(last, Color(last.side), text.c_str(), &m)) << text;
      BuildPosition(last, p);
      Make(p, 0, m);
      GamePosition next;
      StorePosition(p, next);
      next.side = 1 - last.side;
      next.move = m;
      next.fullmove = last.fullmove + (last.side == BLACK ? 1 : 0);
      engine.game.push_back(next);
    }
    engine.current_pos = int(engine.game.size()) - 1;
    BuildPosition(engine.Current(), engine.pos);
    main_thread.key = engine.Current().key;
    main_thread.pawn_key = ComputePawnKey(engine.pos.board);
    engine.tt->Clear();
    engine.pawn_hash->Clear();
    engine.eval_hash->Clear();
    engine.search_age = 0;
  }

  Color Side() const { return Color(engine.Current().side); }

  // Think on the current game position, console output captured in out_.
  SearchResult Run(bool analysis = false, bool test = false) {
    StartSearchFromGame();
    SearchResult r;
    testing::internal::CaptureStdout();
    ConsoleSearchReport report;
    Think(r, engine.Current(), analysis, test, report);
    out_ = testing::internal::GetCapturedStdout();
    return r;
  }

  // Search state for calling Search or Quiesce directly on the engine
  // position at `ply` (the moves of earlier plies count as not reduced).
  void PrepareDirect(Color root_side) {
    engine.root_side = root_side;
    search_state = SearchState{};
    search_state.poll_countdown = 1 << 30;
    search_state.root_alpha = search_state.root_beta = 0;  // no internal deepening
    for (auto& k : engine.killers) k[0] = k[1] = KillerSlot{};
    for (auto& s : engine.history)
      for (auto& t : s)
        for (auto& c : t) c = 0;
    engine.searching = true;
    FillRepetitionsFromGame();
  }

  // Copies ply-0 state of the engine position to `ply`, so a node can be
  // searched at that ply.
  void MoveRootStateTo(int ply) {
    Position& p = engine.pos;
    p.castle_rights[ply] = p.castle_rights[0];
    p.ep_state[ply] = p.ep_state[0];
    p.fifty[ply] = p.fifty[0];
  }

  // What the table holds for `side` at `ply` and `depth`: Probe's result
  // and its outputs (the move starts non-zero, so a written 0 shows).
  struct TableHit {
    int result = 0;
    Score score = 0;
    int bound = 0;
    Move move = 1;
  };
  static TableHit ProbeTable(Color side, int ply, int depth) {
    TableHit h;
    int draft = 0;
    bool threat = false;
    h.result = engine.tt->Probe(main_thread.key, side, ply, depth, &h.score, &h.bound, &h.move, &draft, &threat);
    return h;
  }

  std::string out_;
};

// Lines of captured console output (split at newlines).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// Brute force, independent of the search: can `side` force mate within
// `moves` of its own moves.
inline bool MatesWithin(Position& p, Color side, int ply, int moves);

inline bool AllRepliesMated(Position& p, Color defender, int ply, int moves) {
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, defender, ply, list);
  if (n == 0) return InCheck(p, defender);  // stalemate is no mate
  if (moves == 0) return false;
  for (int i = 0; i < n; ++i) {
    Make(p, ply, list[i]);
    const bool mated = MatesWithin(p, Opponent(defender), ply + 1, moves);
    Unmake(p, ply, list[i]);
    if (!mated) return false;
  }
  return true;
}

inline bool MatesWithin(Position& p, Color side, int ply, int moves) {
  if (moves <= 0) return false;
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, side, ply, list);
  for (int i = 0; i < n; ++i) {
    Make(p, ply, list[i]);
    const bool ok = AllRepliesMated(p, Opponent(side), ply + 1, moves - 1);
    Unmake(p, ply, list[i]);
    if (ok) return true;
  }
  return false;
}

}  // namespace searchtest

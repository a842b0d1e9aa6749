// Test support for the evaluation tests: a fixture that owns the engine's
// hash tables and loads FEN positions into the engine position with their
// keys, and the top-to-bottom mirror of a game position (colours swapped).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/attacks.h"
#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/evalhash.h"
#include "engine/fen.h"
#include "engine/pawnhash.h"
#include "engine/position.h"
#include "engine/tt.h"

namespace evaltest {

inline void InitEngineOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitKeyTables();
  InitAttackTables();
}

inline GamePosition ParseFen(const std::string& fen) {
  GamePosition g{};
  int code = ReadFen(fen.c_str(), g);
  EXPECT_EQ(code, 0) << fen;
  return g;
}

// Square s becomes s ^ 56, White men become Black men, castling rights (with
// their rook files) and the en passant square follow, and the other side moves.
inline GamePosition MirrorTopBottom(const GamePosition& g) {
  GamePosition m = g;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) {
      Bitboard b = 0;
      for (int s = 0; s < 64; ++s)
        if ((g.bb[1 - c][t] >> s) & 1) b |= Bitboard(1) << (s ^ 56);
      m.bb[c][t] = b;
    }
  m.castle = uint8_t(((g.castle & 0x0C) >> 2) | ((g.castle & 0x03) << 2));
  for (int i = 0; i < 4; ++i) m.castle_file[i] = g.castle_file[i ^ 2];
  m.ep_square = g.ep_square ? (g.ep_square ^ 56) : 0;
  m.side = 1 - g.side;
  m.key = 0;
  return m;
}

class EvalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngineOnce();
    if (!engine.tt) engine.tt = new TranspositionTable(16);
    if (!engine.pawn_hash) engine.pawn_hash = new PawnHashTable(8);
    if (!engine.eval_hash) engine.eval_hash = new EvalHashTable(16);
    engine.pawn_hash->Clear();
    engine.eval_hash->Clear();
    engine.contempt = 0;
    engine.king_safety_scale = 1.25f;
  }

  // Makes g the engine position (keys included) and the only game entry.
  Color Set(const GamePosition& g) {
    BuildPosition(g, engine.pos);
    main_thread.key = PositionKey(engine.pos, 0);
    main_thread.pawn_key = ComputePawnKey(engine.pos.board);
    engine.game.assign(1, g);
    engine.game[0].key = main_thread.key;
    engine.current_pos = 0;
    return Color(g.side);
  }
  Color Load(const std::string& fen) { return Set(ParseFen(fen)); }

  // Evaluation of a freshly loaded position with its side to move.
  Score EvalFen(const std::string& fen) {
    Color side = Load(fen);
    return Evaluate(side, 0);
  }
};

}  // namespace evaltest

// Helpers shared by the board and move tests: one-time table set-up,
// positions from FEN text, move lookup by coordinates, a slow reference for
// attack questions that walks rays on the board array, and output capture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/attacks.h"
#include "engine/bitboard.h"
#include "engine/fen.h"
#include "engine/makemove.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "engine/position.h"

namespace board_test {

inline void InitTables() {
  static bool done = false;
  if (!done) {
    InitKeyTables();
    InitAttackTables();
    done = true;
  }
}

inline GamePosition Game(const char* fen) {
  InitTables();
  GamePosition g;
  const int code = ReadFen(fen, g);
  EXPECT_EQ(code, 0) << fen;
  return g;
}

inline Position Pos(const char* fen) {
  Position p;
  BuildPosition(Game(fen), p);
  return p;
}

inline std::vector<Move> All(const Position& p, Color c, int ply = 0) {
  Move list[kMaxMoves];
  const int n = GenerateAll(p, c, ply, list);
  return std::vector<Move>(list, list + n);
}

inline std::vector<Move> Legal(Position p, Color c, int ply = 0) {
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, c, ply, list);
  return std::vector<Move>(list, list + n);
}

inline int Sq(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// The generated move of side c from `from` to `to` (promotions: to `promo`).
inline Move Find(const Position& p, Color c, const char* from, const char* to, int promo = -1, int ply = 0) {
  for (Move m : All(p, c, ply))
    if (FromSq(m) == Sq(from) && ToSq(m) == Sq(to) &&
        (promo < 0 || ((TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE) && PieceOf(m) == promo)))
      return m;
  return 0;
}

inline std::string Names(const std::vector<Move>& moves) {
  std::string s;
  for (Move m : moves) {
    if (!s.empty()) s += ' ';
    s += kSquareName[FromSq(m)];
    s += kSquareName[ToSq(m)];
    if (TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE) s += "qrbn"[PieceOf(m) - 1];
  }
  return s;
}

inline std::vector<Move> Sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// ---- Slow reference attack queries on the board array ----

inline bool OnBoard(int file, int row) { return file >= 0 && file < 8 && row >= 0 && row < 8; }

// Squares a man of colour c and type t on s attacks, walking the board.
inline Bitboard RefAttackSet(const uint32_t board[64], Color c, int t, int s) {
  static const int kKingSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  static const int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
  static const int kRookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const int kBishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const int f = s & 7, r = s >> 3;
  Bitboard out = 0;
  auto slide = [&](const int (*dirs)[2]) {
    for (int d = 0; d < 4; ++d)
      for (int ff = f + dirs[d][0], rr = r + dirs[d][1]; OnBoard(ff, rr); ff += dirs[d][0], rr += dirs[d][1]) {
        out |= Bitboard(1) << (rr * 8 + ff);
        if (board[rr * 8 + ff] != EMPTY) break;
      }
  };
  switch (t) {
    case KING:
      for (auto& st : kKingSteps)
        if (OnBoard(f + st[0], r + st[1])) out |= Bitboard(1) << ((r + st[1]) * 8 + f + st[0]);
      break;
    case KNIGHT:
      for (auto& st : kKnightSteps)
        if (OnBoard(f + st[0], r + st[1])) out |= Bitboard(1) << ((r + st[1]) * 8 + f + st[0]);
      break;
    case ROOK: slide(kRookDirs); break;
    case BISHOP: slide(kBishopDirs); break;
    case QUEEN: slide(kRookDirs); slide(kBishopDirs); break;
    case PAWN: {
      const int dr = c == WHITE ? -1 : 1;
      for (int df : {-1, 1})
        if (OnBoard(f + df, r + dr)) out |= Bitboard(1) << ((r + dr) * 8 + f + df);
      break;
    }
  }
  return out;
}

inline Bitboard RefAttackers(const uint32_t board[64], Color c, int s) {
  Bitboard out = 0;
  for (int from = 0; from < 64; ++from) {
    const uint32_t code = board[from];
    if (code == EMPTY || CodeColor(code) != c) continue;
    if (RefAttackSet(board, c, CodeType(code), from) & (Bitboard(1) << s)) out |= Bitboard(1) << from;
  }
  return out;
}

// Collects what Print writes to standard output while `f` runs.
template <typename F>
std::string Captured(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Fixed-seed pseudo-random numbers for reproducible random walks.
struct Lcg {
  uint64_t state;
  explicit Lcg(uint64_t seed) : state(seed) {}
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(state >> 33);
  }
};

// Positions reached by random legal walks from the given start texts.
inline std::vector<std::pair<Position, Color>> RandomPositions(const std::vector<const char*>& fens, int walks,
                                                               int length, uint64_t seed) {
  std::vector<std::pair<Position, Color>> out;
  Lcg rng(seed);
  for (const char* fen : fens) {
    const GamePosition g = Game(fen);
    for (int w = 0; w < walks; ++w) {
      Position p;
      BuildPosition(g, p);
      Color side = Color(g.side);
      for (int ply = 0; ply < length; ++ply) {
        // Each position is kept at ply 0 so that the copy is self-contained.
        p.castle_rights[0] = p.castle_rights[ply];
        p.ep_state[0] = p.ep_state[ply];
        p.fifty[0] = p.fifty[ply];
        out.push_back({p, side});
        const std::vector<Move> legal = Legal(p, side, ply);
        if (legal.empty()) break;
        Make(p, ply, legal[rng.Next() % legal.size()]);
        side = Opponent(side);
        if (ply + 1 >= 60) break;
      }
    }
  }
  return out;
}

// The six standard perft test positions.
inline const std::vector<const char*>& TestFens() {
  static const std::vector<const char*> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
  };
  return fens;
}

// Chess960 positions (Shredder-FEN) where castling is near: a king or a
// rook that does not move, a rook on the king's target square or crossing
// the king, a castling blocked by the other rook, in check, through an
// attacked square, and two start positions.
inline const std::vector<const char*>& Chess960TestFens() {
  static const std::vector<const char*> fens = {
      "brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10",
      "br1k1bnr/pp1Np1pp/2pn1p2/3q4/P7/2P4N/1P1PPPPP/BR1KQB1R w HBhb - 0 7",
      "rkrqb2b/p2ppppp/2p3nn/1p6/2P5/1P1PP1N1/P3QPPP/RKR1B1NB w CAca - 2 7",
      "bnr1qkrb/ppp1ppp1/3p3p/6n1/1P6/P1N5/1BPPPPPP/2RNQKRB w GCgc - 0 5",
      "qr1kr1b1/1pppp1bp/6n1/p3nPpP/8/1PN3P1/P1PP1PB1/QRK3BN w B - 4 10",
      "r1bnnbkr/pp1pp2p/6p1/2p2p2/8/3NNPq1/PPPPP2P/RQB2BKR w HAha - 0 5",
      "qbnnbrkr/1pp1pp2/3p2pp/p3N3/1P6/5P2/P1PPP1PP/QB1NBRKR w HFhf - 0 5",
      "3krqnb/3pp3/n1r2p2/pPp3pp/3P4/1P3BP1/2P1PP1P/BNRKRQN1 w ECe - 2 12",
      "nbnrb1kr/p1pp1ppp/1p2p3/2N5/5P2/q6P/1PPPPBP1/NB1RQ1KR w HDhd - 3 9",
      "brqnk1r1/1ppp2pp/3b4/p3p3/1PB1Pnp1/2P5/P2P1P1P/BRQN1RKN b gb - 0 8",
      "nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w FDd - 2 7",
      "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
      "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
  };
  return fens;
}

}  // namespace board_test

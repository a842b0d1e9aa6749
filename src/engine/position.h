// The board state the engine computes on (Position), the compact per-ply record
// of the game (GamePosition), the Zobrist key tables, building one record from
// the other, and the board diagram.
//
// A Position holds no side to move and no keys: operations take the colour as
// an argument, the current main key lives in the transposition table and the
// pawn key in the pawn hash table. Irreversible state is indexed by search ply:
// making a move at ply p reads entry p and writes entry p + 1.
#pragma once

#include "castling.h"
#include "move.h"
#include "types.h"

struct Position;

// Attack-query functions reached through the tables inside a Position.
using SquareSetFn = Bitboard (*)(const Position&, int sq);
using SquareTestFn = bool (*)(const Position&, int sq);

struct Position {
  Bitboard piece_bb[6][2];  // [type][colour]: WK, BK, WQ, BQ, ...
  Bitboard officers_bb[2];  // queens, rooks, bishops, knights
  Bitboard minors_bb[2];
  Bitboard rooks_queens_bb[2];
  Bitboard bishops_queens_bb[2];
  Bitboard men_bb[2];  // king included
  Bitboard pawns_bb;   // both colours
  Bitboard occupied;        // normal orientation
  Bitboard occupied_a1h8;   // byte k: squares with (file + row) & 7 == k
  Bitboard occupied_a8h1;   // byte k: squares with (row - file) & 7 == k
  Bitboard occupied_files;  // byte k: file k
  uint32_t bb_index[16];    // board code -> flat index 2 * type + colour of piece_bb
  SquareSetFn attack_fn[2][8];   // [colour][type]; types 6, 7 empty
  SquareSetFn ray_fn[8];         // by direction code
  SquareSetFn attackers_fn[64];  // [signature + 32 * colour]
  SquareTestFn is_attacked_fn[64];
  uint32_t board[64];  // board code per square
  int32_t castled[2];  // 300 after O-O, 200 after O-O-O
  int32_t material;    // White minus Black, millipawns, kings included
  int32_t piece_material[2];  // Q 9, R 5, B 3, N 3
  int32_t forced_endgame;     // phase decided when the position was built
  int32_t endgame;            // phase flag of the evaluation
  int32_t count[6][2];  // men per [type][colour]; the king entry stays 0
  int32_t officer_count[2];
  int32_t minor_count[2];
  int32_t pawn_count;  // both colours
  int32_t king_sq[2];
  int32_t men_count;   // kings included
  uint8_t ep_state[MAX_PLY];       // per ply; see the en passant byte rules
  uint8_t fifty[MAX_PLY];          // per ply
  uint8_t castle_rights[MAX_PLY];  // per ply
  uint8_t present[2];  // bit 0 Q, 1 R, 2 B, 3 N, 4 P while the colour has one
  CastlingRules castling;  // fixed for the game; normal chess's after ClearPosition
};

// Presence bits of Position::present, indexed by piece type (king has none).
constexpr uint8_t kPresentBit[6] = {0, 1, 2, 4, 8, 16};

struct GamePosition {
  Bitboard bb[2][6];  // [colour][type]
  HashKey key;
  Move move;          // the move that led here (0 for a FEN position)
  int32_t ep_square;  // en passant target square, 0 = none
  int32_t score;      // search score recorded with the position (White's view)
  int32_t side;       // Color to move
  int32_t fullmove;
  int32_t fifty;
  uint8_t castle;
  uint8_t repetitions;
  // The file of each right's rook (WK, WQ, BK, BQ); h, a, h, a in normal chess.
  uint8_t castle_file[4] = {7, 0, 7, 0};
};

// Zobrist tables. The piece, en passant, pawn and castling base keys are
// constants; the combined tables are built once at start-up.
extern const HashKey zobrist_piece[2][6][64];
extern const HashKey zobrist_ep[16];
extern const HashKey zobrist_pawn[2][64];
extern HashKey zobrist_castle[16];  // the rights of normal chess
extern HashKey zobrist_move[2][6][64][64];
extern HashKey castle_key[4];  // WK, WQ, BK, BQ

void InitKeyTables();

void ClearPosition(Position& p);
void BuildPosition(const GamePosition& g, Position& out);
void StorePosition(const Position& p, GamePosition& g);

// The castling part comes from the rules' rook files; the three-argument
// form takes those of normal chess.
HashKey ComputeKey(const uint32_t board[64], int castling, int ep, const CastlingRules& rules);
HashKey ComputeKey(const uint32_t board[64], int castling, int ep);
// The main key of the position at a ply (its rights and en passant state).
HashKey PositionKey(const Position& p, int ply);
HashKey ComputePawnKey(const uint32_t board[64]);
// The incremental key steps are inline: they run for every move the search
// makes, and a call costs as much as the few table lookups inside.
namespace key_detail {

// The en passant part of the main key for one state byte.
inline HashKey EpKey(int ep) {
  HashKey k = 0;
  if (ep & 0x0F) k ^= zobrist_ep[ep & 7];
  if (ep >= 16) k ^= zobrist_ep[(ep >> 4) & 15];
  return k;
}

// The key change of a man of colour C and type t stepping from `from` to
// `to`: the same value as zobrist_move[C][t][from][to], from two entries of
// the 6 KB piece-square table, which stays in the first-level cache, instead
// of one of the 393 KB pair table, which the search's key updates would
// otherwise pull through the cache at every move.
template <Color C>
inline HashKey StepKey(int t, int from, int to) {
  return zobrist_piece[C][t][from] ^ zobrist_piece[C][t][to];
}

template <Color C>
inline HashKey MoveKey(Move m) {
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  const PieceType t = PieceOf(m);
  switch (TypeOf(m)) {
    case NORMAL:
      return StepKey<C>(t, from, to);
    case PAWN_JUMP:
      return StepKey<C>(PAWN, from, to);
    case CAPTURE:
      return StepKey<C>(t, from, to) ^ zobrist_piece[O][CapturedOf(m)][to];
    case CASTLED_KS:
    case CASTLED_QS:
      // The king-takes-rook form: king and rook go to their targets (a man
      // that stays put adds nothing, its two entries cancelling).
      if (CapturedOf(m) == ROOK) [[unlikely]]
        return StepKey<C>(KING, from, CastlingKingTarget(m)) ^ StepKey<C>(ROOK, to, CastlingRookTarget(m));
      return castle_key[(C == WHITE ? 0 : 2) + (TypeOf(m) == CASTLED_QS ? 1 : 0)];
    case ENPASSANT:
      return StepKey<C>(PAWN, from, to) ^ zobrist_piece[O][PAWN][C == WHITE ? to + 8 : to - 8];
    case PROMOTION:
      return zobrist_piece[C][PAWN][from] ^ zobrist_piece[C][t][to];
    case PCAPTURE:
      return zobrist_piece[C][PAWN][from] ^ zobrist_piece[C][t][to] ^ zobrist_piece[O][CapturedOf(m)][to];
  }
  return 0;
}

template <Color C>
inline HashKey PawnMoveKey(Move m) {
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  HashKey k = 0;
  switch (TypeOf(m)) {
    case NORMAL:
    case CAPTURE:
      if (PieceOf(m) == PAWN) k ^= zobrist_pawn[C][from] ^ zobrist_pawn[C][to];
      if (TypeOf(m) == CAPTURE && CapturedOf(m) == PAWN) k ^= zobrist_pawn[O][to];
      break;
    case PAWN_JUMP:
      k ^= zobrist_pawn[C][from] ^ zobrist_pawn[C][to];
      break;
    case ENPASSANT:
      k ^= zobrist_pawn[C][from] ^ zobrist_pawn[C][to] ^ zobrist_pawn[O][C == WHITE ? to + 8 : to - 8];
      break;
    case PROMOTION:
    case PCAPTURE:
      k ^= zobrist_pawn[C][from];
      break;
    case CASTLED_KS:
    case CASTLED_QS:
      break;
  }
  return k;
}

}  // namespace key_detail

// Key changes of the move word itself (castling-rights and en passant changes
// are applied separately by the caller, see UpdateKeysForMove).
inline HashKey UpdateKey(HashKey key, Move m) {
  using namespace key_detail;
  return key ^ (ColorOf(m) == WHITE ? MoveKey<WHITE>(m) : MoveKey<BLACK>(m));
}
inline HashKey UpdatePawnKey(HashKey key, Move m) {
  using namespace key_detail;
  return key ^ (ColorOf(m) == WHITE ? PawnMoveKey<WHITE>(m) : PawnMoveKey<BLACK>(m));
}
// The full incremental step after Make(p, ply, m): rights and en passant
// changes between ply and ply + 1, then UpdateKey; and the pawn key.
inline void UpdateKeysForMove(const Position& p, int ply, Move m, HashKey& key, HashKey& pawn_key) {
  using key_detail::EpKey;
  const int old_rights = p.castle_rights[ply], new_rights = p.castle_rights[ply + 1];
  if (old_rights != new_rights) key ^= p.castling.key[(old_rights ^ new_rights) & 15];
  // Toggling the old and the new state separately equals applying the
  // state rule to old | new whenever the two belong to different sides, and
  // stays right when a malformed start position put both in one nibble.
  key ^= EpKey(p.ep_state[ply]) ^ EpKey(p.ep_state[ply + 1]);
  key = UpdateKey(key, m);
  pawn_key = UpdatePawnKey(pawn_key, m);
}
// The main key after m, guessed before Make(p, ply, m): the men's changes and
// the en passant state cleared, castling rights unchanged. Exact for every
// move that neither makes an en passant target nor touches castling rights;
// good enough to start loading the child's table entries early. C is the
// move's colour.
template <Color C>
inline HashKey GuessKeyAfterT(const Position& p, int ply, HashKey key, Move m) {
  return key ^ key_detail::EpKey(p.ep_state[ply]) ^ key_detail::MoveKey<C>(m);
}
// The exact main key after Make(p, ply, m) from its guess: the castling
// rights' change and the new en passant state are what the guess left out,
// so this equals the key UpdateKeysForMove gives without working out the
// move's part a second time.
inline HashKey KeyFromGuess(const Position& p, int ply, HashKey guess) {
  const int old_rights = p.castle_rights[ply], new_rights = p.castle_rights[ply + 1];
  if (old_rights != new_rights) guess ^= p.castling.key[(old_rights ^ new_rights) & 15];
  return guess ^ key_detail::EpKey(p.ep_state[ply + 1]);
}

// En passant state byte <-> target square.
int EpStateFromSquare(int sq);
int EpSquareFromState(int state);

// Board diagram (through Print).
void PrintBoard(const uint32_t board[64]);

// Full consistency check of every derived field against the board array;
// true when consistent. Test builds call it after make and unmake.
bool PositionIsConsistent(const Position& p);

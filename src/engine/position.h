// The board state the engine computes on (Position), the compact per-ply record
// of the game (GamePosition), the Zobrist key tables, building one record from
// the other, and the board diagram.
//
// A Position holds no side to move and no keys: operations take the colour as
// an argument, the current main key lives in the transposition table and the
// pawn key in the pawn hash table. Irreversible state is indexed by search ply:
// making a move at ply p reads entry p and writes entry p + 1.
#pragma once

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
};

// Zobrist tables. The piece, en passant, pawn and castling base keys are
// constants; the combined tables are built once at start-up.
extern const HashKey zobrist_piece[2][6][64];
extern const HashKey zobrist_ep[16];
extern const HashKey zobrist_pawn[2][64];
extern HashKey zobrist_castle[16];
extern HashKey zobrist_move[2][6][64][64];
extern HashKey castle_key[4];  // WK, WQ, BK, BQ

void InitKeyTables();

void ClearPosition(Position& p);
void BuildPosition(const GamePosition& g, Position& out);
void StorePosition(const Position& p, GamePosition& g);

HashKey ComputeKey(const uint32_t board[64], int castling, int ep);
HashKey ComputePawnKey(const uint32_t board[64]);
// Key changes of the move word itself (castling-rights and en passant changes
// are applied separately by the caller, see UpdateKeysForMove).
HashKey UpdateKey(HashKey key, Move m);
HashKey UpdatePawnKey(HashKey key, Move m);
// The full incremental step after Make(p, ply, m): rights and en passant
// changes between ply and ply + 1, then UpdateKey; and the pawn key.
void UpdateKeysForMove(const Position& p, int ply, Move m, HashKey& key, HashKey& pawn_key);
// The main key after m, guessed before Make(p, ply, m): the men's changes and
// the en passant state cleared, castling rights unchanged. Exact for every
// move that neither makes an en passant target nor touches castling rights;
// good enough to start loading the child's table entries early.
HashKey GuessKeyAfter(const Position& p, int ply, HashKey key, Move m);

// En passant state byte <-> target square.
int EpStateFromSquare(int sq);
int EpSquareFromState(int state);

// Board diagram (through Print).
void PrintBoard(const uint32_t board[64]);

// Full consistency check of every derived field against the board array;
// true when consistent. Test builds call it after make and unmake.
bool PositionIsConsistent(const Position& p);

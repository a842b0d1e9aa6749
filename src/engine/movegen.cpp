// Move generation: the complete ordered generator, the seven partial
// generators, the legal check-evasion generator, the quiescence generators,
// the legal-move filter and the table-move test. Each generator is written
// once as a template on the side to move; the Black instance mirrors the
// White one (pawns advance +8, promote on rank 1, castle on rank 8).
#include "movegen.h"

#include "attacks.h"
#include "bitboard.h"
#include "legality.h"
#include "makemove.h"
#include "move.h"

namespace {

// Per-colour geometry. Pawn captures come in two directions, generated in a
// fixed order: White first s-7 (towards the h-file) then s-9; Black first
// s+7 (towards the a-file) then s+9.
template <Color C>
struct Side {
  static constexpr Color O = Opponent(C);
  static constexpr int kUp = C == WHITE ? -8 : 8;
  static constexpr int kCap1 = C == WHITE ? -7 : 7;
  static constexpr int kCap2 = C == WHITE ? -9 : 9;
  static constexpr Bitboard kPromotionRank = C == WHITE ? kRank8 : kRank1;
  static constexpr Bitboard kSeventhRank = C == WHITE ? RankBB(7) : RankBB(2);
  static constexpr Bitboard kThirdRank = C == WHITE ? RankBB(3) : RankBB(6);
  static constexpr Bitboard kAdvancedRanks = C == WHITE ? (RankBB(6) | RankBB(7)) : (RankBB(3) | RankBB(2));

  static constexpr Bitboard Shift(Bitboard b, int offset) { return offset < 0 ? b >> -offset : b << offset; }
  static constexpr Bitboard Up(Bitboard b) { return Shift(b, kUp); }
  // Target squares of pawn captures in each direction.
  static constexpr Bitboard Cap1(Bitboard pawns) {
    return Shift(pawns & (C == WHITE ? ~kFileH : ~kFileA), kCap1);
  }
  static constexpr Bitboard Cap2(Bitboard pawns) {
    return Shift(pawns & (C == WHITE ? ~kFileA : ~kFileH), kCap2);
  }
};

template <Color C>
constexpr Move Mk(MoveType type, int to, int from, int piece, int captured) {
  return EncodeMove(type, to, from, PieceType(piece), PieceType(captured), C);
}

template <int T>
inline Bitboard PieceAttacks(const Position& p, int sq) {
  if constexpr (T == KING) return king_attacks[sq];
  if constexpr (T == QUEEN) return QueenAttacks(p, sq);
  if constexpr (T == ROOK) return RookAttacks(p, sq);
  if constexpr (T == BISHOP) return BishopAttacks(p, sq);
  if constexpr (T == KNIGHT) return knight_attacks[sq];
  return 0;
}

// Attack set of a king, queen, rook, bishop or knight chosen at run time.
inline Bitboard OfficerAttacks(const Position& p, int t, int sq) {
  switch (t) {
    case KING: return king_attacks[sq];
    case QUEEN: return QueenAttacks(p, sq);
    case ROOK: return RookAttacks(p, sq);
    case BISHOP: return BishopAttacks(p, sq);
    case KNIGHT: return knight_attacks[sq];
    default: return 0;
  }
}

// Target of a usable en passant capture for side C, or -1. Only the nibble
// the opponent's double step sets counts, and the captured pawn must stand
// behind an empty target, so a malformed start position cannot remove the
// wrong man.
template <Color C>
inline int EnPassantTarget(const Position& p, int ply) {
  const int state = p.ep_state[ply];
  int target;
  if constexpr (C == WHITE) {
    if (!(state & 0x0F)) return -1;
    target = 16 + (state & 7);
  } else {
    if (!(state & 0xF0)) return -1;
    target = 40 + ((state >> 4) & 7);
  }
  const int victim = target - Side<C>::kUp;
  if (p.board[target] != EMPTY || p.board[victim] != BoardCode(Side<C>::O, PAWN)) return -1;
  return target;
}

template <Color C>
inline Move* AddEnPassant(const Position& p, int ply, Move* out) {
  const int target = EnPassantTarget<C>(p, ply);
  if (target < 0) return out;
  Bitboard froms = pawn_captures[Side<C>::O][target] & p.piece_bb[PAWN][C];
  while (froms) *out++ = Mk<C>(ENPASSANT, target, PopLowest(froms), PAWN, 0);
  return out;
}

// Pawn captures onto `targets` (all of one victim type when victim >= 0,
// else the type is read from the board), promotions written in `order`.
template <Color C, int Offset, int NPromo>
inline Move* AddPawnCaptures(const Position& p, Bitboard to_set, int victim, const int (&order)[NPromo],
                             bool promotions, bool plain, Move* out) {
  while (to_set) {
    const int to = PopLowest(to_set);
    const int from = to - Offset;
    const int v = victim >= 0 ? victim : int(p.board[to] & 7);
    if (SquareBB(to) & Side<C>::kPromotionRank) {
      if (promotions)
        for (int i = 0; i < NPromo; ++i) *out++ = Mk<C>(PCAPTURE, to, from, order[i], v);
    } else if (plain) {
      *out++ = Mk<C>(CAPTURE, to, from, PAWN, v);
    }
  }
  return out;
}

constexpr int kAllPromotions[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
constexpr int kQueenOnly[1] = {QUEEN};
constexpr int kUnderPromotions[3] = {KNIGHT, ROOK, BISHOP};

// Can C castle with right i, from any start: the right is held, king and
// rook stand on their squares, every square they cross or land on is empty
// but for the two of them, no square of the king's path is attacked, and
// no enemy rook or queen on the rank reaches the king's target once the
// castling rook has left (the rook may have shielded it, as a rook on b1
// shields a king on c1 from a queen on a1).
template <Color C>
[[gnu::noinline]] bool CanCastleAnyStart(const Position& p, int rights, int i) {
  constexpr Color O = Side<C>::O;
  const CastlingRules& r = p.castling;
  if (!(rights & kCastleBit[i])) return false;
  const Move m = r.move[i];
  const int king = FromSq(m), rook = r.rook_sq[i];
  if (p.board[king] != BoardCode(C, KING) || p.board[rook] != BoardCode(C, ROOK)) return false;
  if (p.occupied & r.empty[i]) return false;
  for (Bitboard path = r.path[i]; path;)
    if (SquareAttackedT<O>(p, PopLowest(path))) return false;
  const int king_to = CastlingKingTarget(m);
  const Bitboard after =
      (p.occupied ^ SquareBB(king) ^ SquareBB(rook)) | SquareBB(king_to) | SquareBB(CastlingRookTarget(m));
  return (RookAttacksOn(king_to, after) & p.rooks_queens_bb[O]) == 0;
}

// Castling for side C when fully legal: king side first.
template <Color C>
inline Move* AddCastling(const Position& p, int ply, Move* out) {
  constexpr Color O = Side<C>::O;
  constexpr int kKing = C == WHITE ? E1 : E8;
  constexpr int kKingSideRight = C == WHITE ? CASTLE_WK : CASTLE_BK;
  constexpr int kQueenSideRight = C == WHITE ? CASTLE_WQ : CASTLE_BQ;
  const int rights = p.castle_rights[ply];
  if (!(rights & (kKingSideRight | kQueenSideRight))) return out;
  if (!p.castling.standard) [[unlikely]] {
    for (const bool king_side : {true, false})
      if (CanCastleAnyStart<C>(p, rights, RightIndex(C, king_side))) *out++ = p.castling.move[RightIndex(C, king_side)];
    return out;
  }
  if (p.board[kKing] != BoardCode(C, KING)) return out;
  const bool king_side = (rights & kKingSideRight) && p.board[kKing + 3] == BoardCode(C, ROOK) &&
                         p.board[kKing + 1] == EMPTY && p.board[kKing + 2] == EMPTY;
  const bool queen_side = (rights & kQueenSideRight) && p.board[kKing - 4] == BoardCode(C, ROOK) &&
                          p.board[kKing - 1] == EMPTY && p.board[kKing - 2] == EMPTY && p.board[kKing - 3] == EMPTY;
  // The king's own square is tested once for both sides.
  if (!(king_side || queen_side) || SquareAttackedT<O>(p, kKing)) return out;
  if (king_side && !SquareAttackedT<O>(p, kKing + 1) && !SquareAttackedT<O>(p, kKing + 2))
    *out++ = Mk<C>(CASTLED_KS, kKing + 2, kKing, KING, 0);
  if (queen_side && !SquareAttackedT<O>(p, kKing - 1) && !SquareAttackedT<O>(p, kKing - 2))
    *out++ = Mk<C>(CASTLED_QS, kKing - 2, kKing, KING, 0);
  return out;
}

// The attack sets of the side's pieces, computed once per generator call
// and kept in generation order (knights, bishops, rooks, queens, king) for
// the capture pass and the quiet pass.
struct PieceAttackList {
  int count = 0;
  uint8_t from[16];
  uint8_t type[16];
  Bitboard attacks[16];
};

template <Color C, int T>
inline void CollectAttacks(const Position& p, PieceAttackList& list) {
  Bitboard men = p.piece_bb[T][C];
  while (men) {
    const int from = PopLowest(men);
    // More than 16 pieces cannot stand on one side's board at once.
    list.from[list.count] = uint8_t(from);
    list.type[list.count] = uint8_t(T);
    list.attacks[list.count] = PieceAttacks<T>(p, from);
    ++list.count;
  }
}

// Piece captures, least valuable attacker first, most valuable victim first
// per man.
template <Color C>
inline Move* AddPieceCaptures(const Position& p, const PieceAttackList& list, Bitboard victims, Move* out) {
  constexpr Color O = Opponent(C);
  for (int i = 0; i < list.count; ++i) {
    const Bitboard att = list.attacks[i] & victims;
    if (!att) continue;
    const int from = list.from[i], t = list.type[i];
    if ((att & (att - 1)) == 0) {
      // One victim: the victim order is trivially kept.
      const int to = LowestSquare(att);
      *out++ = Mk<C>(CAPTURE, to, from, t, int(p.board[to] & 7));
      continue;
    }
    for (int v = QUEEN; v <= PAWN; ++v) {
      Bitboard b = att & p.piece_bb[v][O];
      while (b) *out++ = Mk<C>(CAPTURE, PopLowest(b), from, t, v);
    }
  }
  return out;
}

template <Color C>
inline Move* AddPieceQuiets(const PieceAttackList& list, Bitboard empty, Move* out) {
  for (int i = 0; i < list.count; ++i) {
    Bitboard b = list.attacks[i] & empty;
    const int from = list.from[i], t = list.type[i];
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), from, t, 0);
  }
  return out;
}

template <Color C, int T>
inline Move* AddQuietByType(const Position& p, Bitboard empty, Move* out) {
  Bitboard men = p.piece_bb[T][C];
  while (men) {
    const int from = PopLowest(men);
    Bitboard b = PieceAttacks<T>(p, from) & empty;
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), from, T, 0);
  }
  return out;
}

template <Color C>
inline Move* AddPromotionSteps(Bitboard to_set, Move* out) {
  while (to_set) {
    const int to = PopLowest(to_set);
    for (int t : kAllPromotions) *out++ = Mk<C>(PROMOTION, to, to - Side<C>::kUp, t, 0);
  }
  return out;
}

template <Color C>
inline Move* AddSteps(Bitboard to_set, int distance_in_steps, MoveType type, Move* out) {
  const int back = Side<C>::kUp * distance_in_steps;
  while (to_set) {
    const int to = PopLowest(to_set);
    *out++ = Mk<C>(type, to, to - back, PAWN, 0);
  }
  return out;
}

}  // namespace

template <Color C>
int GenerateAll(const Position& p, int ply, Move* list) {
  using S = Side<C>;
  constexpr Color O = S::O;
  Move* out = list;
  const Bitboard pawns = p.piece_bb[PAWN][C];
  const Bitboard empty = ~p.occupied;

  // Pawn captures, most valuable victim first.
  const Bitboard cap1 = S::Cap1(pawns), cap2 = S::Cap2(pawns);
  if ((cap1 | cap2) & p.men_bb[O]) {
    for (int v = QUEEN; v <= PAWN; ++v) {
      const Bitboard victims = p.piece_bb[v][O];
      out = AddPawnCaptures<C, S::kCap1>(p, cap1 & victims, v, kAllPromotions, true, true, out);
      out = AddPawnCaptures<C, S::kCap2>(p, cap2 & victims, v, kAllPromotions, true, true, out);
    }
  }
  out = AddEnPassant<C>(p, ply, out);

  // Piece captures, least valuable attacker first.
  const Bitboard victims = p.men_bb[O] & ~p.piece_bb[KING][O];
  PieceAttackList pieces;
  CollectAttacks<C, KNIGHT>(p, pieces);
  CollectAttacks<C, BISHOP>(p, pieces);
  CollectAttacks<C, ROOK>(p, pieces);
  CollectAttacks<C, QUEEN>(p, pieces);
  CollectAttacks<C, KING>(p, pieces);
  out = AddPieceCaptures<C>(p, pieces, victims, out);

  // Pawn steps in target-square order: promotions sit on the lowest squares
  // for White and on the highest for Black.
  const Bitboard one = S::Up(pawns) & empty;
  if constexpr (C == WHITE) {
    out = AddPromotionSteps<C>(one & S::kPromotionRank, out);
    out = AddSteps<C>(one & ~S::kPromotionRank, 1, NORMAL, out);
  } else {
    out = AddSteps<C>(one & ~S::kPromotionRank, 1, NORMAL, out);
    out = AddPromotionSteps<C>(one & S::kPromotionRank, out);
  }
  out = AddSteps<C>(S::Up(one & S::kThirdRank) & empty, 2, PAWN_JUMP, out);

  out = AddPieceQuiets<C>(pieces, empty, out);

  out = AddCastling<C>(p, ply, out);
  return int(out - list);
}

template <Color C>
int GenerateCaptures(const Position& p, int ply, Move* list) {
  using S = Side<C>;
  constexpr Color O = S::O;
  Move* out = list;
  const Bitboard victims = p.men_bb[O] & ~p.piece_bb[KING][O];
  Bitboard men = p.men_bb[C] & ~p.piece_bb[PAWN][C];
  while (men) {
    const int from = PopLowest(men);
    const int t = int(p.board[from] & 7);
    Bitboard b = OfficerAttacks(p, t, from) & victims;
    while (b) {
      const int to = PopLowest(b);
      *out++ = Mk<C>(CAPTURE, to, from, t, int(p.board[to] & 7));
    }
  }
  const Bitboard pawns = p.piece_bb[PAWN][C];
  out = AddPawnCaptures<C, S::kCap1>(p, S::Cap1(pawns) & victims, -1, kQueenOnly, false, true, out);
  out = AddPawnCaptures<C, S::kCap2>(p, S::Cap2(pawns) & victims, -1, kQueenOnly, false, true, out);
  out = AddEnPassant<C>(p, ply, out);
  return int(out - list);
}

template <Color C>
int GenerateQueenPromotionCaptures(const Position& p, int, Move* list) {
  using S = Side<C>;
  constexpr Color O = S::O;
  const Bitboard pawns = p.piece_bb[PAWN][C] & S::kSeventhRank;
  if (!pawns) return 0;
  const Bitboard victims = p.men_bb[O] & ~p.piece_bb[KING][O];
  Move* out = list;
  out = AddPawnCaptures<C, S::kCap1>(p, S::Cap1(pawns) & victims, -1, kQueenOnly, true, false, out);
  out = AddPawnCaptures<C, S::kCap2>(p, S::Cap2(pawns) & victims, -1, kQueenOnly, true, false, out);
  return int(out - list);
}

template <Color C>
int GenerateQueenPromotions(const Position& p, int, Move* list) {
  using S = Side<C>;
  Bitboard to_set = S::Up(p.piece_bb[PAWN][C] & S::kSeventhRank) & ~p.occupied;
  Move* out = list;
  while (to_set) {
    const int to = PopLowest(to_set);
    *out++ = Mk<C>(PROMOTION, to, to - S::kUp, QUEEN, 0);
  }
  return int(out - list);
}

template <Color C>
int GenerateUnderPromotionCaptures(const Position& p, int, Move* list) {
  using S = Side<C>;
  constexpr Color O = S::O;
  const Bitboard pawns = p.piece_bb[PAWN][C] & S::kSeventhRank;
  if (!pawns) return 0;
  const Bitboard victims = p.men_bb[O] & ~p.piece_bb[KING][O];
  Move* out = list;
  out = AddPawnCaptures<C, S::kCap1>(p, S::Cap1(pawns) & victims, -1, kUnderPromotions, true, false, out);
  out = AddPawnCaptures<C, S::kCap2>(p, S::Cap2(pawns) & victims, -1, kUnderPromotions, true, false, out);
  return int(out - list);
}

template <Color C>
int GenerateUnderPromotions(const Position& p, int, Move* list) {
  using S = Side<C>;
  Bitboard to_set = S::Up(p.piece_bb[PAWN][C] & S::kSeventhRank) & ~p.occupied;
  Move* out = list;
  while (to_set) {
    const int to = PopLowest(to_set);
    for (int t : kUnderPromotions) *out++ = Mk<C>(PROMOTION, to, to - S::kUp, t, 0);
  }
  return int(out - list);
}

template <Color C>
int GenerateQuiet(const Position& p, int, Move* list) {
  using S = Side<C>;
  Move* out = list;
  const Bitboard empty = ~p.occupied;
  const Bitboard one = S::Up(p.piece_bb[PAWN][C]) & empty;
  out = AddSteps<C>(one & ~S::kPromotionRank, 1, NORMAL, out);
  out = AddSteps<C>(S::Up(one & S::kThirdRank) & empty, 2, PAWN_JUMP, out);
  Bitboard men = p.officers_bb[C];
  while (men) {
    const int from = PopLowest(men);
    const int t = int(p.board[from] & 7);
    Bitboard b = OfficerAttacks(p, t, from) & empty;
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), from, t, 0);
  }
  out = AddQuietByType<C, KING>(p, empty, out);
  return int(out - list);
}

template <Color C>
int GenerateCastling(const Position& p, int ply, Move* list) {
  return int(AddCastling<C>(p, ply, list) - list);
}

namespace {

// Keeps the moves that do not leave C's king attacked, in their order.
template <Color C>
int FilterLegal(Position& p, int ply, Move* list, int n) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    MakeT<C>(p, ply, m);
    const bool illegal = InCheckT<C>(p);
    UnmakeT<C>(p, ply, m);
    if (!illegal) list[kept++] = m;
  }
  return kept;
}

// FilterLegal for a side not in check: the same moves kept in the same
// order, decided by the pin test instead of making each move.
template <Color C>
int FilterLegalOutOfCheck(Position& p, int ply, Move* list, int n) {
  const Bitboard pinned = PinnedMenT<C>(p);
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (IsLegalOutOfCheckT<C>(p, ply, list[i], pinned)) list[kept++] = list[i];
  return kept;
}

// FilterLegal for the check evasions generated below. Apart from king moves
// and en passant they all take the one checker or step between it and the
// king, so only a pinned man makes them illegal: a pin line and the check
// line meet only on the king's square, so a pinned man can do neither
// without leaving its line.
template <Color C>
int FilterLegalEvasions(Position& p, int ply, Move* list, int n) {
  const Bitboard pinned = PinnedMenT<C>(p);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    const MoveType type = TypeOf(m);
    bool legal;
    if (PieceOf(m) == KING && (type == NORMAL || type == CAPTURE))
      legal = KingStepIsSafeT<C>(p, FromSq(m), ToSq(m));
    else if (type == ENPASSANT)
      legal = MakesNoCheckT<C>(p, ply, m);
    else
      legal = !Has(pinned, FromSq(m));
    if (legal) list[kept++] = m;
  }
  return kept;
}

}  // namespace

template <Color C>
EvasionResult GenerateEvasions(Position& p, int ply, Move* list) {
  using S = Side<C>;
  constexpr Color O = S::O;
  const int ksq = p.king_sq[C];
  const Bitboard checkers = AttackersOfBoth(p, ksq) & p.men_bb[O];
  if (!checkers) {
    // Not in check: no evasion to compute, so hand back every legal move
    // rather than an empty list that would read as mate.
    const int n = GenerateAll<C>(p, ply, list);
    return {FilterLegalOutOfCheck<C>(p, ply, list, n), 0};
  }
  Move* out = list;
  const Bitboard empty = ~p.occupied;
  const Bitboard victims = p.men_bb[O] & ~p.piece_bb[KING][O];
  const Bitboard pawns = p.piece_bb[PAWN][C];
  int double_check = 0;
  if ((checkers & (checkers - 1)) == 0) {
    const int csq = LowestSquare(checkers);
    const int ctype = int(p.board[csq] & 7);
    out = AddPawnCaptures<C, S::kCap1>(p, S::Cap1(pawns) & checkers, ctype, kAllPromotions, true, true, out);
    out = AddPawnCaptures<C, S::kCap2>(p, S::Cap2(pawns) & checkers, ctype, kAllPromotions, true, true, out);
    Bitboard men = p.men_bb[C] & ~pawns;
    while (men) {
      const int from = PopLowest(men);
      const int t = int(p.board[from] & 7);
      if (t == KING) {
        Bitboard b = king_attacks[from] & victims;
        while (b) {
          const int to = PopLowest(b);
          *out++ = Mk<C>(CAPTURE, to, from, KING, int(p.board[to] & 7));
        }
      } else if (OfficerAttacks(p, t, from) & checkers) {
        *out++ = Mk<C>(CAPTURE, csq, from, t, ctype);
      }
    }
    out = AddEnPassant<C>(p, ply, out);
    Bitboard b = king_attacks[ksq] & empty;
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), ksq, KING, 0);
    if (ctype != PAWN && ctype != KNIGHT) {
      const Bitboard block = between[ksq][csq] & ~checkers;
      Bitboard one = S::Up(pawns) & block;
      while (one) {
        const int to = PopLowest(one);
        if (SquareBB(to) & S::kPromotionRank) {
          for (int t : kAllPromotions) *out++ = Mk<C>(PROMOTION, to, to - S::kUp, t, 0);
        } else {
          *out++ = Mk<C>(NORMAL, to, to - S::kUp, PAWN, 0);
        }
      }
      out = AddSteps<C>(S::Up(S::Up(pawns) & empty & S::kThirdRank) & block, 2, PAWN_JUMP, out);
      Bitboard officers = p.officers_bb[C];
      while (officers) {
        const int from = PopLowest(officers);
        const int t = int(p.board[from] & 7);
        Bitboard targets = OfficerAttacks(p, t, from) & block;
        while (targets) *out++ = Mk<C>(NORMAL, PopLowest(targets), from, t, 0);
      }
    }
  } else {
    double_check = 1;
    Bitboard b = king_attacks[ksq] & victims;
    while (b) {
      const int to = PopLowest(b);
      *out++ = Mk<C>(CAPTURE, to, ksq, KING, int(p.board[to] & 7));
    }
    b = king_attacks[ksq] & empty;
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), ksq, KING, 0);
  }
  // A king "giving check" (only in a malformed start position) breaks the
  // reasoning of the fast filter: such lists are made and tested.
  const int n = int(out - list);
  if (checkers & p.piece_bb[KING][O]) return {FilterLegal<C>(p, ply, list, n), double_check};
  return {FilterLegalEvasions<C>(p, ply, list, n), double_check};
}

template <Color C>
int GenerateAdvancedPawnPushes(const Position& p, int, Move* list) {
  using S = Side<C>;
  Bitboard to_set = S::Up(p.piece_bb[PAWN][C]) & ~p.occupied & S::kAdvancedRanks;
  Move* out = list;
  while (to_set) {
    int to;
    if constexpr (C == WHITE) {
      to = PopLowest(to_set);
    } else {
      to = HighestSquare(to_set);
      to_set &= ~SquareBB(to);
    }
    *out++ = Mk<C>(NORMAL, to, to - S::kUp, PAWN, 0);
  }
  return int(out - list);
}

template <Color C>
int GenerateDirectChecks(const Position& p, int, Move* list) {
  const int enemy_king = p.king_sq[Opponent(C)];
  const Bitboard empty = ~p.occupied;
  Move* out = list;
  Bitboard men = p.officers_bb[C];
  if (!men) return 0;
  // The checking squares of each type, looked up once rather than per man
  // (indexed by type; the queen's are the rook's and the bishop's together).
  Bitboard checking[KNIGHT + 1];
  checking[ROOK] = RookAttacks(p, enemy_king) & empty;
  checking[BISHOP] = BishopAttacks(p, enemy_king) & empty;
  checking[QUEEN] = checking[ROOK] | checking[BISHOP];
  checking[KNIGHT] = knight_attacks[enemy_king] & empty;
  checking[KING] = 0;  // a king is no officer
  while (men) {
    const int from = PopLowest(men);
    const int t = int(p.board[from] & 7);
    Bitboard b = checking[t] & OfficerAttacks(p, t, from);
    while (b) *out++ = Mk<C>(NORMAL, PopLowest(b), from, t, 0);
  }
  return int(out - list);
}

// Both colours of every generator.
template int GenerateAll<WHITE>(const Position&, int, Move*);
template int GenerateCaptures<WHITE>(const Position&, int, Move*);
template int GenerateQueenPromotionCaptures<WHITE>(const Position&, int, Move*);
template int GenerateQueenPromotions<WHITE>(const Position&, int, Move*);
template int GenerateUnderPromotionCaptures<WHITE>(const Position&, int, Move*);
template int GenerateUnderPromotions<WHITE>(const Position&, int, Move*);
template int GenerateQuiet<WHITE>(const Position&, int, Move*);
template int GenerateCastling<WHITE>(const Position&, int, Move*);
template EvasionResult GenerateEvasions<WHITE>(Position&, int, Move*);
template int GenerateAdvancedPawnPushes<WHITE>(const Position&, int, Move*);
template int GenerateDirectChecks<WHITE>(const Position&, int, Move*);
template int GenerateAll<BLACK>(const Position&, int, Move*);
template int GenerateCaptures<BLACK>(const Position&, int, Move*);
template int GenerateQueenPromotionCaptures<BLACK>(const Position&, int, Move*);
template int GenerateQueenPromotions<BLACK>(const Position&, int, Move*);
template int GenerateUnderPromotionCaptures<BLACK>(const Position&, int, Move*);
template int GenerateUnderPromotions<BLACK>(const Position&, int, Move*);
template int GenerateQuiet<BLACK>(const Position&, int, Move*);
template int GenerateCastling<BLACK>(const Position&, int, Move*);
template EvasionResult GenerateEvasions<BLACK>(Position&, int, Move*);
template int GenerateAdvancedPawnPushes<BLACK>(const Position&, int, Move*);
template int GenerateDirectChecks<BLACK>(const Position&, int, Move*);

int GenerateAll(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateAll<WHITE>(p, ply, list) : GenerateAll<BLACK>(p, ply, list);
}
int GenerateCaptures(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateCaptures<WHITE>(p, ply, list) : GenerateCaptures<BLACK>(p, ply, list);
}
int GenerateQueenPromotionCaptures(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateQueenPromotionCaptures<WHITE>(p, ply, list)
                    : GenerateQueenPromotionCaptures<BLACK>(p, ply, list);
}
int GenerateQueenPromotions(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateQueenPromotions<WHITE>(p, ply, list) : GenerateQueenPromotions<BLACK>(p, ply, list);
}
int GenerateUnderPromotionCaptures(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateUnderPromotionCaptures<WHITE>(p, ply, list)
                    : GenerateUnderPromotionCaptures<BLACK>(p, ply, list);
}
int GenerateUnderPromotions(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateUnderPromotions<WHITE>(p, ply, list) : GenerateUnderPromotions<BLACK>(p, ply, list);
}
int GenerateQuiet(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateQuiet<WHITE>(p, ply, list) : GenerateQuiet<BLACK>(p, ply, list);
}
int GenerateCastling(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateCastling<WHITE>(p, ply, list) : GenerateCastling<BLACK>(p, ply, list);
}
EvasionResult GenerateEvasions(Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateEvasions<WHITE>(p, ply, list) : GenerateEvasions<BLACK>(p, ply, list);
}
int GenerateAdvancedPawnPushes(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateAdvancedPawnPushes<WHITE>(p, ply, list)
                    : GenerateAdvancedPawnPushes<BLACK>(p, ply, list);
}
int GenerateDirectChecks(const Position& p, Color c, int ply, Move* list) {
  return c == WHITE ? GenerateDirectChecks<WHITE>(p, ply, list) : GenerateDirectChecks<BLACK>(p, ply, list);
}

int GenerateLegal(Position& p, Color c, int ply, Move* list) {
  if (c == WHITE) return FilterLegal<WHITE>(p, ply, list, GenerateAll<WHITE>(p, ply, list));
  return FilterLegal<BLACK>(p, ply, list, GenerateAll<BLACK>(p, ply, list));
}

namespace {

template <Color C>
bool CastlingIsPseudoLegal(const Position& p, int ply, Move m) {
  constexpr Color O = Opponent(C);
  constexpr int kKing = C == WHITE ? E1 : E8;
  const MoveType type = TypeOf(m);
  // From another start only the word the generator writes for the right can
  // be legal; in normal chess only the word with the king's squares.
  if (!p.castling.standard) {
    const int i = RightIndex(C, type == CASTLED_KS);
    return m == p.castling.move[i] && CanCastleAnyStart<C>(p, p.castle_rights[ply], i);
  }
  if (IsRookCastling(m)) return false;
  if (type == CASTLED_KS)
    return (p.castle_rights[ply] & (C == WHITE ? CASTLE_WK : CASTLE_BK)) &&
           p.board[kKing + 3] == BoardCode(C, ROOK) && p.board[kKing + 1] == EMPTY &&
           p.board[kKing + 2] == EMPTY && !IsAttacked(p, O, kKing) && !IsAttacked(p, O, kKing + 1) &&
           !IsAttacked(p, O, kKing + 2);
  return (p.castle_rights[ply] & (C == WHITE ? CASTLE_WQ : CASTLE_BQ)) &&
         p.board[kKing - 4] == BoardCode(C, ROOK) && p.board[kKing - 1] == EMPTY &&
         p.board[kKing - 2] == EMPTY && p.board[kKing - 3] == EMPTY && !IsAttacked(p, O, kKing) &&
         !IsAttacked(p, O, kKing - 1) && !IsAttacked(p, O, kKing - 2);
}

template <Color C>
bool IsPseudoLegalT(const Position& p, int ply, Move m) {
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  const int piece = PieceOf(m);
  const MoveType type = TypeOf(m);
  const uint32_t code = p.board[from];
  if (code == EMPTY || CodeColor(code) != C) return false;
  const int on_from = int(code & 7);
  const bool promoting = type == PROMOTION || type == PCAPTURE;
  if (on_from != piece && !(on_from == PAWN && promoting)) return false;
  const bool slider = piece == QUEEN || piece == ROOK || piece == BISHOP;
  switch (type) {
    case NORMAL:
      if (p.board[to] != EMPTY) return false;
      return !slider || (between[from][to] & p.occupied) == 0;
    case CAPTURE:
      // A king is never captured: such a word cannot come from a generator.
      if (CapturedOf(m) == KING || p.board[to] != BoardCode(O, CapturedOf(m))) return false;
      return !slider || (between[from][to] & ~SquareBB(to) & p.occupied) == 0;
    case PAWN_JUMP:
      return (between[from][to] & p.occupied) == 0;
    case ENPASSANT:
      return EnPassantTarget<C>(p, ply) == to;
    case PROMOTION:
      return on_from == PAWN && piece >= QUEEN && piece <= KNIGHT && p.board[to] == EMPTY;
    case PCAPTURE:
      return on_from == PAWN && piece >= QUEEN && piece <= KNIGHT && CapturedOf(m) != KING &&
             p.board[to] == BoardCode(O, CapturedOf(m));
    case CASTLED_KS:
    case CASTLED_QS:
      return CastlingIsPseudoLegal<C>(p, ply, m);
  }
  return false;
}

}  // namespace

bool IsPseudoLegal(const Position& p, int ply, Move m) {
  if (!IsWellFormed(m)) return false;
  return ColorOf(m) == WHITE ? IsPseudoLegalT<WHITE>(p, ply, m) : IsPseudoLegalT<BLACK>(p, ply, m);
}

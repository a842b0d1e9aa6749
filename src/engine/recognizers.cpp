// Endgame recognizers and their registry: bare kings, a lone minor piece,
// rook pawns against a king in the corner or shutting in the attacking king,
// the wrong-coloured bishop, a knight stopping one pawn, and king and pawn
// against king answered from the win/draw table.
#include "recognizers.h"

#include <initializer_list>

#include "bitboard.h"
#include "engine.h"
#include "kpk.h"
#include "rephash.h"

namespace {

constexpr Bitboard Squares(std::initializer_list<int> list) {
  Bitboard b = 0;
  for (int s : list) b |= SquareBB(s);
  return b;
}

// A pawn on one of these files rules out the rook-pawn rules.
constexpr Bitboard kFilesBToG = ~(kFileA | kFileH);
constexpr Bitboard kCornerA8 = Squares({A8, B8, A7, B7});
constexpr Bitboard kCornerH8 = Squares({G8, H8, G7, H7});
constexpr Bitboard kCornerA1 = Squares({A2, B2, A1, B1});
constexpr Bitboard kCornerH1 = Squares({G2, H2, G1, H1});

// Square 0 is a8 and numbers grow towards h1. The file masks stop a sideways shift from wrapping
// to the next row, and steps off the top or bottom fall out of the 64 bits.
constexpr Bitboard KingSteps(int s) {
  const Bitboard one = SquareBB(s);
  const Bitboard row = one | ((one << 1) & ~kFileA) | ((one >> 1) & ~kFileH);
  return (row | (row << 8) | (row >> 8)) & ~one;
}

// (King steps of the inner square plus that square) minus the king steps of
// the edge square two files away, minus the edge file.
struct ShutInTables {
  Bitboard ef[8], cd[8];
  constexpr ShutInTables() : ef(), cd() {
    for (int r = 0; r < 8; ++r) {
      const int f = MakeSquare(5, r), h = MakeSquare(7, r);
      const int c = MakeSquare(2, r), a = MakeSquare(0, r);
      // For r = 0 the steps of f8 plus f8 are e8, f8, g8, e7, f7, g7; the king on h8 touches g8
      // and g7, which leaves e8, f8, e7, f7.
      ef[r] = ((KingSteps(f) | SquareBB(f)) & ~KingSteps(h)) & ~kFileH;
      cd[r] = ((KingSteps(c) | SquareBB(c)) & ~KingSteps(a)) & ~kFileA;
    }
  }
};
constexpr ShutInTables kShutIn;

constexpr RecognizerResult kNoAnswer = {0, 0, 0};

RecognizerResult Draw() { return {DrawScore(engine.root_side), EXACT, 1}; }

// Squares of the king's file beyond the king in the direction the pawns of
// that colour move.
template <Color Us>
Bitboard InFront(int king_sq) {
  const Bitboard file = FileBB(FileOf(king_sq));
  // White pawns move towards lower square numbers, so the squares beyond the king are the bits
  // below its own.
  if constexpr (Us == WHITE) return file & (SquareBB(king_sq) - 1);
  // On square 63 the shift gives 0 and the subtraction all ones, so the result is empty, as it
  // should be on the last row.
  return file & ~((SquareBB(king_sq) << 1) - 1);
}

// Several pawns of one colour, all on one rook file, against a bare king.
template <Color Us>
RecognizerResult RookPawnsVsKing(const Position& p, Color side_to_move) {
  constexpr Color Them = Opponent(Us);
  const Bitboard pawns = p.piece_bb[PAWN][Us];
  const int our_king = p.king_sq[Us];
  const int their_king = p.king_sq[Them];
  for (int file : {7, 0}) {
    const Bitboard file_bb = FileBB(file);
    // Pawns split between the a- and h-files fail this test for both files and end in no answer.
    if ((pawns & ~file_bb) != 0) continue;
    const Bitboard corner = Us == WHITE ? (file == 7 ? kCornerH8 : kCornerA8)
                                        : (file == 7 ? kCornerH1 : kCornerA1);
    // A defender holding the corner block draws against any number of pawns, whoever is to move.
    if (Has(corner, their_king)) return Draw();
    // The remaining draws need the attacking king on the rook file with none of its own pawns
    // ahead of it, so that it is the king that blocks them.
    if (FileOf(our_king) != file || (InFront<Us>(our_king) & pawns) != 0) return kNoAnswer;
    const bool blocks_the_file = Has(InFront<Us>(our_king), their_king);
    if (side_to_move == Us) {
      // Two files inward on the same row: for a king on h7 (15) this is f7 (13). The king is known
      // to stand on the edge file, so the step cannot leave the row.
      const int beside = file == 7 ? our_king - 2 : our_king + 2;
      if (their_king == beside || blocks_the_file) return Draw();
    } else {
      // With the defender to move, it is enough that it stands on that inner square or one step
      // from it, outside the reach of the attacking king.
      const Bitboard shut = file == 7 ? kShutIn.ef[RowOf(our_king)] : kShutIn.cd[RowOf(our_king)];
      if (Has(shut, their_king) || blocks_the_file) return Draw();
    }
    return kNoAnswer;
  }
  return kNoAnswer;
}

// One knight of Us against one pawn of the opponent, Us to move.
template <Color Us>
RecognizerResult KnightStopsPawn(const Position& p) {
  constexpr Color Them = Opponent(Us);
  // KnightVsPawn has already made sure that there is exactly one knight and one enemy pawn, so
  // neither bitboard is empty here.
  const int pawn = LowestSquare(p.piece_bb[PAWN][Them]);
  const int knight = LowestSquare(p.piece_bb[KNIGHT][Us]);
  const int rank = RankOf(pawn);
  if (Has(kFilesBToG, pawn)) {
    const int front = Them == BLACK ? pawn + 8 : pawn - 8;
    // Away from the rook files only a knight standing directly in front of the pawn is answered.
    return knight == front ? Draw() : kNoAnswer;
  }
  const bool h_file = FileOf(pawn) == 7;
  Bitboard pattern;
  if constexpr (Them == BLACK) {
    if (rank < 3 || rank > 7) return kNoAnswer;
    pattern = KnightRookPawnPattern[2 + h_file] << (8 * (7 - rank));
  } else {
    if (rank < 2 || rank > 6) return kNoAnswer;
    pattern = KnightRookPawnPattern[h_file] >> (8 * (rank - 2));
  }
  return Has(pattern, knight) ? Draw() : kNoAnswer;
}

}  // namespace

const Bitboard ShutInEF[8] = {kShutIn.ef[0], kShutIn.ef[1], kShutIn.ef[2], kShutIn.ef[3],
                              kShutIn.ef[4], kShutIn.ef[5], kShutIn.ef[6], kShutIn.ef[7]};
const Bitboard ShutInCD[8] = {kShutIn.cd[0], kShutIn.cd[1], kShutIn.cd[2], kShutIn.cd[3],
                              kShutIn.cd[4], kShutIn.cd[5], kShutIn.cd[6], kShutIn.cd[7]};

const Bitboard KnightRookPawnPattern[4] = {
    Squares({C8, A7, D6, B5}),
    Squares({F8, H7, E6, G5}),
    Squares({B4, D3, A2, C1}),
    Squares({G4, E3, H2, F1}),
};

void RecognizerRegistry::Clear() {
  for (uint32_t& s : sets) s = 0;
  for (RecognizerFn& f : slots) f = nullptr;
}

// Both orders are entered in sets, while w | b is the same for either order, so one slot serves
// both colourings. The 32 separates knight against pawn (24 + 32 = 56) from knight and pawn
// against a bare king (24). Two pairs with the same union and both sides non-empty would share a
// slot, and the later registration would win.
void RecognizerRegistry::Register(RecognizerFn fn, uint8_t one_side, uint8_t other_side) {
  const uint8_t w = one_side & 31, b = other_side & 31;
  sets[w] |= uint32_t(1) << b;
  sets[b] |= uint32_t(1) << w;
  slots[(w | b) + 32 * (w != 0 && b != 0)] = fn;
}

RecognizerFn RecognizerRegistry::Lookup(uint8_t white, uint8_t black) const {
  const uint8_t w = white & 31, b = black & 31;
  // The slot number alone does not identify a pair: knight and pawn against pawn also leads to 56.
  // Only the bit in sets shows that this very pair was registered.
  if (((sets[w] >> b) & 1) == 0) return nullptr;
  return slots[(w | b) + 32 * (w != 0 && b != 0)];
}

RecognizerResult BareKings(const Position&, Color) { return Draw(); }

RecognizerResult BishopVsKing(const Position& p, Color) {
  // The presence mask says that there is a bishop, not how many; three men in all means exactly
  // one.
  return p.men_count == 3 ? Draw() : kNoAnswer;
}

RecognizerResult KnightVsKing(const Position& p, Color) {
  return p.men_count == 3 ? Draw() : kNoAnswer;
}

RecognizerResult PawnsVsKing(const Position& p, Color side_to_move) {
  const int wk = p.king_sq[WHITE], bk = p.king_sq[BLACK];
  if (p.men_count == 3) {
    // The table is laid out for a pawn moving towards higher square numbers.
    if (p.count[PAWN][WHITE] == 1) {
      const int pawn = LowestSquare(p.piece_bb[PAWN][WHITE]);
      // White's pawn moves towards lower numbers, so all three squares are flipped: a pawn on e2
      // goes from 52 to 12. The pawn's king comes first, the bare king last.
      if (ProbeKpk(side_to_move, MirrorTopBottom(wk), MirrorTopBottom(pawn), MirrorTopBottom(bk)))
        return {kKpkWinScore, LOWER, 1};
      return Draw();
    }
    const int pawn = LowestSquare(p.piece_bb[PAWN][BLACK]);
    // Black's pawn already moves the way the table expects, so the squares go in as they are. Only
    // the side is swapped, making the pawn's side play White's part.
    if (ProbeKpk(1 - side_to_move, bk, pawn, wk)) return {-kKpkWinScore, LOWER, 1};
    return Draw();
  }
  if ((p.pawns_bb & kFilesBToG) != 0) return kNoAnswer;
  // The registered signature gives pawns to one side only, so if White has none they are all
  // Black's.
  if (p.piece_bb[PAWN][WHITE] != 0) return RookPawnsVsKing<WHITE>(p, side_to_move);
  return RookPawnsVsKing<BLACK>(p, side_to_move);
}

RecognizerResult KnightVsPawn(const Position& p, Color side_to_move) {
  if (p.pawn_count > 1) return kNoAnswer;
  // The registration covers both colourings, so the knight's colour has to be read from the board.
  const Color knight_side = p.piece_bb[KNIGHT][WHITE] != 0 ? WHITE : BLACK;
  // The knight patterns hold only with the knight's side to move; otherwise the search has to
  // decide.
  if (side_to_move != knight_side || p.count[KNIGHT][knight_side] != 1) return kNoAnswer;
  if (p.piece_bb[PAWN][Opponent(knight_side)] == 0) return kNoAnswer;
  return knight_side == WHITE ? KnightStopsPawn<WHITE>(p) : KnightStopsPawn<BLACK>(p);
}

RecognizerResult BishopPawnsVsKing(const Position& p, Color) {
  if ((p.pawns_bb & kFilesBToG) != 0) return kNoAnswer;
  // The bishop cannot cover the promotion corner, the defending king holds it.
  auto wrong_bishop_draw = [&](Color us, Bitboard rook_file, Bitboard corner) {
    const Bitboard pawns = p.piece_bb[PAWN][us];
    // Every pawn must stand on the one file whose corner the bishop misses; their number does not
    // matter.
    if (pawns == 0 || (pawns & ~rook_file) != 0) return kNoAnswer;
    return Has(corner, p.king_sq[Opponent(us)]) ? Draw() : kNoAnswer;
  };
  if (p.count[BISHOP][WHITE] == 1) {
    const bool light = (p.piece_bb[BISHOP][WHITE] & kLightSquares) != 0;
    // h8 is a dark square and a8 a light one, so a light-squared bishop fails with h-pawns and a
    // dark-squared one with a-pawns. For Black the corners h1 (light) and a1 (dark) reverse this.
    return light ? wrong_bishop_draw(WHITE, kFileH, kCornerH8)
                 : wrong_bishop_draw(WHITE, kFileA, kCornerA8);
  }
  if (p.count[BISHOP][BLACK] == 1) {
    const bool dark = (p.piece_bb[BISHOP][BLACK] & kDarkSquares) != 0;
    return dark ? wrong_bishop_draw(BLACK, kFileH, kCornerH1)
                : wrong_bishop_draw(BLACK, kFileA, kCornerA1);
  }
  return kNoAnswer;
}

void InitRecognizers() {
  // PawnsVsKing probes this table, so it has to be built before a search can reach the recognizer.
  BuildKpkTable();
  RecognizerRegistry& r = engine.recognizers;
  r.Clear();
  r.Register(BareKings, 0, 0);
  r.Register(PawnsVsKing, kHasPawn, 0);
  r.Register(BishopVsKing, kHasBishop, 0);
  r.Register(KnightVsKing, kHasKnight, 0);
  r.Register(KnightVsPawn, kHasKnight, kHasPawn);
  // Both bits belong to the same side here, giving slot 20, whereas the knight and pawn above are
  // on opposite sides.
  r.Register(BishopPawnsVsKing, kHasBishop | kHasPawn, 0);
}

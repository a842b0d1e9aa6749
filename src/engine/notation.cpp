// Move notation: the SAN writer with its disambiguation, the coordinate
// form, the comparison form of typed text, and the move reader that writes
// every generated move in each accepted form and compares.
#include "notation.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "../base/output.h"
#include "attacks.h"
#include "bitboard.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"

namespace {

constexpr int kTextSize = 20;  // writers' buffers: at most 19 characters
constexpr int kTypedSize = 128;

// Does making m give check to the opponent of its mover.
bool GivesCheck(Position& p, Move m) {
  Make(p, kScratchPly, m);
  const bool check = InCheck(p, Opponent(ColorOf(m)));
  Unmake(p, kScratchPly, m);
  return check;
}

// Squares of the mover's other men of the moving type that attack `to`.
Bitboard RivalSquares(const Position& p, Move m) {
  const Color c = ColorOf(m);
  const int to = ToSq(m);
  Bitboard reach = 0;
  switch (PieceOf(m)) {
    case QUEEN: reach = QueenAttacks(p, to); break;
    case ROOK: reach = RookAttacks(p, to); break;
    case BISHOP: reach = BishopAttacks(p, to); break;
    case KNIGHT: reach = knight_attacks[to]; break;
    default: return 0;
  }
  return reach & p.piece_bb[PieceOf(m)][c] & ~SquareBB(FromSq(m));
}

void WritePrefix(Position& p, Move m, char* out) {
  const PieceType t = PieceOf(m);
  char* w = out;
  if (t != PAWN) *w++ = kPieceLetter[t];
  *w = '\0';
  const Bitboard rivals = RivalSquares(p, m);
  if (!rivals) return;
  // Disambiguate only when some rival could really play to the square.
  bool rival_can_move = false;
  for (Bitboard b = rivals; b && !rival_can_move;) {
    const int from = PopLowest(b);
    const Move alt = EncodeMove(TypeOf(m), ToSq(m), from, t, CapturedOf(m), ColorOf(m));
    Make(p, kScratchPly, alt);
    rival_can_move = !InCheck(p, ColorOf(m));
    Unmake(p, kScratchPly, alt);
  }
  if (!rival_can_move) return;
  const int from = FromSq(m);
  if (!(rivals & FileBB(FileOf(from)))) {
    *w++ = char('a' + FileOf(from));
  } else if (!(rivals & (kRank8 << (8 * RowOf(from))))) {
    *w++ = char('0' + RankOf(from));
  } else {
    *w++ = char('a' + FileOf(from));
    *w++ = char('0' + RankOf(from));
  }
  *w = '\0';
}

void WriteSan(Position& p, Move m, bool check_mark, char* out) {
  if (!IsWellFormed(m)) InternalError(0, __FILE__, __LINE__);
  const int from = FromSq(m), to = ToSq(m);
  const PieceType t = PieceOf(m);
  const char file = char('a' + FileOf(from));
  char prefix[4];  // letter and at most two disambiguation characters
  switch (TypeOf(m)) {
    case NORMAL:
      if (t == PAWN) {
        std::snprintf(out, kTextSize, "%s", kSquareName[to]);
      } else if (t == KING) {
        std::snprintf(out, kTextSize, "K%s", kSquareName[to]);
      } else {
        WritePrefix(p, m, prefix);
        std::snprintf(out, kTextSize, "%s%s", prefix, kSquareName[to]);
      }
      break;
    case PAWN_JUMP:
      std::snprintf(out, kTextSize, "%s", kSquareName[to]);
      break;
    case CAPTURE:
      if (t == PAWN) {
        std::snprintf(out, kTextSize, "%cx%s", file, kSquareName[to]);
      } else if (t == KING) {
        std::snprintf(out, kTextSize, "Kx%s", kSquareName[to]);
      } else {
        WritePrefix(p, m, prefix);
        std::snprintf(out, kTextSize, "%sx%s", prefix, kSquareName[to]);
      }
      break;
    case ENPASSANT:
      std::snprintf(out, kTextSize, "%cx%s", file, kSquareName[to]);
      break;
    case PROMOTION:
      std::snprintf(out, kTextSize, "%s=%c", kSquareName[to], kPieceLetter[t]);
      break;
    case PCAPTURE:
      std::snprintf(out, kTextSize, "%cx%s=%c", file, kSquareName[to], kPieceLetter[t]);
      break;
    case CASTLED_KS:
      std::snprintf(out, kTextSize, "O-O");
      break;
    case CASTLED_QS:
      std::snprintf(out, kTextSize, "O-O-O");
      break;
  }
  if (check_mark && GivesCheck(p, m)) std::strncat(out, "+", kTextSize - std::strlen(out) - 1);
}

// Long form: piece letter (P for every pawn move), origin, "-" or "x",
// destination, promotion; en passant names the captured pawn's square.
void WriteLongForm(Move m, char* out) {
  const MoveType type = TypeOf(m);
  if (type == CASTLED_KS || type == CASTLED_QS) {
    std::snprintf(out, kTextSize, type == CASTLED_KS ? "O-O" : "O-O-O");
    return;
  }
  const int from = FromSq(m), to = ToSq(m);
  const bool pawn_move = type == PAWN_JUMP || type == ENPASSANT || type == PROMOTION || type == PCAPTURE ||
                         PieceOf(m) == PAWN;
  const char letter = pawn_move ? 'P' : kPieceLetter[PieceOf(m)];
  const char sep = (type == CAPTURE || type == ENPASSANT || type == PCAPTURE) ? 'x' : '-';
  if (type == ENPASSANT) {
    const int victim = ColorOf(m) == WHITE ? to + 8 : to - 8;
    std::snprintf(out, kTextSize, "%c%s%c%s e.p.", letter, kSquareName[from], sep, kSquareName[victim]);
  } else if (type == PROMOTION || type == PCAPTURE) {
    std::snprintf(out, kTextSize, "%c%s%c%s=%c", letter, kSquareName[from], sep, kSquareName[to],
                  kPieceLetter[PieceOf(m)]);
  } else {
    std::snprintf(out, kTextSize, "%c%s%c%s", letter, kSquareName[from], sep, kSquareName[to]);
  }
}

void WriteCoordinate(Move m, char* out) {
  const MoveType type = TypeOf(m);
  const char sep = (type == CAPTURE || type == ENPASSANT || type == PCAPTURE) ? 'x' : '-';
  if (type == PROMOTION || type == PCAPTURE) {
    std::snprintf(out, kTextSize, "%s%c%s=%c", kSquareName[FromSq(m)], sep, kSquareName[ToSq(m)],
                  kPieceLetter[PieceOf(m)]);
  } else {
    std::snprintf(out, kTextSize, "%s%c%s", kSquareName[FromSq(m)], sep, kSquareName[ToSq(m)]);
  }
}

bool NormalizedEquals(const char* form, const char* typed) {
  char buffer[kTextSize];
  std::snprintf(buffer, sizeof buffer, "%s", form);
  NormalizeMoveText(buffer);
  return std::strcmp(buffer, typed) == 0;
}

void RemoveChar(char* s, size_t index) {
  const size_t n = std::strlen(s);
  if (index < n) std::memmove(s + index, s + index + 1, n - index);
}

}  // namespace

const char* MoveToSan(Position& p, Move m) {
  static char text[kTextSize];
  WriteSan(p, m, true, text);
  return text;
}

const char* MoveToSanNoCheck(Position& p, Move m) {
  static char text[kTextSize];
  WriteSan(p, m, false, text);
  return text;
}

const char* SanPrefix(Position& p, Move m) {
  static char text[kTextSize];
  WritePrefix(p, m, text);
  return text;
}

const char* MoveToCoordinate(Move m) {
  static char text[kTextSize];
  WriteCoordinate(m, text);
  return text;
}

void NormalizeMoveText(char* text) {
  char* w = text;
  for (const char* r = text; *r; ++r) {
    const unsigned char ch = static_cast<unsigned char>(*r);
    if (std::isspace(ch)) continue;  // line ends, leading and inner blanks
    if (ch == 'x' || ch == 'X' || ch == '=' || ch == '-' || ch == '+' || ch == '#') continue;
    *w++ = (ch == 'b' || ch == 'B') ? char(ch) : char(std::toupper(ch));
  }
  *w = '\0';
}

bool MoveMatchesText(Position& p, Move m, const char* typed) {
  char form[kTextSize];
  WriteSan(p, m, true, form);
  if (NormalizedEquals(form, typed)) return true;
  char long_form[kTextSize];
  WriteLongForm(m, long_form);
  NormalizeMoveText(long_form);
  if (std::strcmp(long_form, typed) == 0) return true;
  // The shortened long forms: without the origin rank, without the origin
  // file. Queen-side castling has none, since both would read "OO" and turn
  // a typed king-side castling into a queen-side one when only that is legal.
  if (TypeOf(m) != CASTLED_QS) {
    std::snprintf(form, sizeof form, "%s", long_form);
    RemoveChar(form, 2);
    if (std::strcmp(form, typed) == 0) return true;
    std::snprintf(form, sizeof form, "%s", long_form);
    RemoveChar(form, 1);
    if (std::strcmp(form, typed) == 0) return true;
  }
  WriteCoordinate(m, form);
  NormalizeMoveText(form);
  if (std::strcmp(form, typed) == 0) return true;
  // Castling from another start is written king-takes-rook (e1h1); a king
  // that goes two or more files also reads as its own squares (b1g1), which
  // no other king move can be.
  if (IsRookCastling(m)) {
    const int from = FromSq(m), king_to = CastlingKingTarget(m);
    if (FileOf(from) - FileOf(king_to) >= 2 || FileOf(king_to) - FileOf(from) >= 2) {
      std::snprintf(form, sizeof form, "%s%s", kSquareName[from], kSquareName[king_to]);
      NormalizeMoveText(form);
      if (std::strcmp(form, typed) == 0) return true;
    }
  }
  // Interfaces write a bishop promotion in coordinates as "a7a8b"; the
  // comparison form keeps a lower-case b (a file in SAN), so that form is
  // compared on its own.
  const MoveType type = TypeOf(m);
  if ((type == PROMOTION || type == PCAPTURE) && PieceOf(m) == BISHOP) {
    const size_t last = std::strlen(form) - 1;
    form[last] = 'b';
    return std::strcmp(form, typed) == 0;
  }
  return false;
}

bool ParseMove(const GamePosition& g, Color side, const char* text, Move* out) {
  if (text == nullptr) return false;
  char typed[kTypedSize];
  std::snprintf(typed, sizeof typed, "%s", text);
  NormalizeMoveText(typed);
  if (typed[0] == '\0') return false;
  Position pos;
  BuildPosition(g, pos);
  // A private list: the reader may run while a search owns the move stack.
  Move list[kMaxMoves];
  const int n = GenerateAll(pos, side, 0, list);
  for (int i = 0; i < n; ++i) {
    if (!MoveMatchesText(pos, list[i], typed)) continue;
    Make(pos, 0, list[i]);
    const bool illegal = InCheck(pos, side);
    Unmake(pos, 0, list[i]);
    if (illegal) return false;
    *out = list[i];
    return true;
  }
  return false;
}

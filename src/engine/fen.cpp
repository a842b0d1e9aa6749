// FEN text: the reader with its error codes, the rejection messages, the
// position check of the test tools, and the writer.
#include "fen.h"

#include <cstdio>
#include <cstring>

#include "../base/output.h"
#include "attacks.h"
#include "bitboard.h"
#include "move.h"

namespace {

constexpr int kMaxFenText = 127;

bool IsSkipDigit(char ch) { return ch >= '0' && ch <= '8'; }

int ReadPlacement(const char* s, GamePosition& g) {
  static constexpr char kLetters[] = "KQRBNPkqrbnp";
  int sq = 0;
  for (int i = 0; s[i]; ++i) {
    const char ch = s[i];
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '/') continue;
    if (IsSkipDigit(ch)) {
      if (IsSkipDigit(s[i + 1])) {
        if (IsSkipDigit(s[i + 2])) return 8;
        const int jump = (ch - '0') * 10 + (s[i + 1] - '0');
        if (jump % 8) return 9;
        sq += jump;
        if (sq > 64) return 10;
        ++i;
      } else {
        sq += ch - '0';
        if (sq > 64) return 11;
      }
      continue;
    }
    const char* letter = std::strchr(kLetters, ch);
    if (ch == '\0' || letter == nullptr) return 12;
    if (sq >= 64) return 13;
    const int index = int(letter - kLetters);
    const int c = index / 6, t = index % 6;
    if (t == PAWN) {
      const int row = RowOf(sq);
      if (c == WHITE && row == 0) return 16;
      if (c == WHITE && row == 7) return 14;
      if (c == BLACK && row == 0) return 15;
      if (c == BLACK && row == 7) return 17;
    }
    g.bb[c][t] |= SquareBB(sq);
    ++sq;
  }
  const int white_kings = PopCount(g.bb[WHITE][KING]), black_kings = PopCount(g.bb[BLACK][KING]);
  if (white_kings == 0) return 20;
  if (black_kings == 0) return 21;
  if (white_kings > 1) return 24;
  if (black_kings > 1) return 25;
  if (PopCount(g.bb[WHITE][PAWN]) > 8) return 22;
  if (PopCount(g.bb[BLACK][PAWN]) > 8) return 23;
  if (sq != 64) return 13;
  return 0;
}

int ReadSide(const char* s, GamePosition& g) {
  if (std::strlen(s) != 1) return 3;
  if (s[0] == 'w' || s[0] == 'W') {
    g.side = WHITE;
  } else if (s[0] == 'b' || s[0] == 'B') {
    g.side = BLACK;
  } else {
    return 3;
  }
  return 0;
}

// The back-rank file of colour c's rook for a castling letter, or -1: K/Q
// (k/q) name the outermost rook on that side of the king (the corner rook
// of normal chess when the king stands on e1/e8), a file letter names the
// rook on that file. `king_side` tells which right the rook gives.
int CastlingRookFile(const GamePosition& g, Color c, char letter, bool* king_side) {
  const int row = c == WHITE ? 7 : 0;
  const int king = LowestSquare(g.bb[c][KING]);
  if (RowOf(king) != row) return -1;
  const Bitboard rooks = g.bb[c][ROOK] & (kRank8 << (8 * row));
  const char lower = char(letter | 0x20);
  if (lower == 'k' || lower == 'q') {
    *king_side = lower == 'k';
    for (int step = *king_side ? -1 : 1, f = *king_side ? 7 : 0; f != FileOf(king); f += step)
      if (Has(rooks, MakeSquare(f, row))) return f;
    return -1;
  }
  const int file = lower - 'a';
  if (file < 0 || file > 7 || file == FileOf(king) || !Has(rooks, MakeSquare(file, row))) return -1;
  *king_side = file > FileOf(king);
  return file;
}

// The rights in X-FEN (KQkq, or a file letter for a rook that is not the
// outermost one) or Shredder-FEN (the rook files: HAha).
int ReadCastling(const char* s, GamePosition& g) {
  if (std::strlen(s) > 4) return 4;
  g.castle = 0;
  if (s[0] == '-') return 0;
  for (int i = 0; s[i]; ++i) {
    const char ch = s[i];
    const bool white = ch == 'K' || ch == 'Q' || (ch >= 'A' && ch <= 'H');
    const bool black = ch == 'k' || ch == 'q' || (ch >= 'a' && ch <= 'h');
    if (!white && !black) return 4;
    const Color c = white ? WHITE : BLACK;
    if (g.bb[c][KING] == 0) {
      Print("\nThe position is uninitialized!!");
      return 4;
    }
    bool king_side = false;
    const int file = CastlingRookFile(g, c, ch, &king_side);
    if (file < 0) return 4;
    const int right = RightIndex(c, king_side);
    // One rook per right: a second letter for the same right must name it.
    if ((g.castle & kCastleBit[right]) && g.castle_file[right] != file) return 4;
    g.castle |= uint8_t(kCastleBit[right]);
    g.castle_file[right] = uint8_t(file);
  }
  return 0;
}

int ReadEnPassant(const char* s, GamePosition& g) {
  g.ep_square = 0;
  if (std::strcmp(s, "-") == 0) return 0;
  if (std::strlen(s) != 2) return 5;
  char file = s[0];
  if (file >= 'A' && file <= 'Z') file = char(file - 'A' + 'a');
  if (file < 'a' || file > 'h' || (s[1] != '3' && s[1] != '6')) return 5;
  g.ep_square = MakeSquare(file - 'a', '8' - s[1]);
  return 0;
}

bool AllDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

int ReadHalfMove(const char* s, GamePosition& g) {
  const size_t n = std::strlen(s);
  if (n < 1 || n > 2 || !AllDigits(s)) return 6;
  g.fifty = n == 1 ? s[0] - '0' : (s[0] - '0') * 10 + (s[1] - '0');
  return 0;
}

int ReadFullMove(const char* s, GamePosition& g) {
  if (!AllDigits(s)) return 7;
  long long value = 0;
  for (; *s; ++s) {
    value = value * 10 + (*s - '0');
    if (value > 0x7FFFFFFF) return 7;  // no int holds it
  }
  if (value <= 0) return 7;
  g.fullmove = int32_t(value);
  return 0;
}

}  // namespace

int ReadFen(const char* text, GamePosition& g) {
  g = GamePosition{};
  if (text == nullptr || text[0] == '\0') return 1;
  char work[kMaxFenText + 1];
  std::strncpy(work, text, kMaxFenText);
  work[kMaxFenText] = '\0';
  const char* field[6];
  int fields = 0;
  char* save = nullptr;
  for (char* tok = strtok_r(work, " \t\r\n", &save); tok && fields < 6; tok = strtok_r(nullptr, " \t\r\n", &save))
    field[fields++] = tok;
  if (fields < 6) return 2;
  int code = ReadPlacement(field[0], g);
  if (!code) code = ReadSide(field[1], g);
  if (!code) code = ReadCastling(field[2], g);
  if (!code) code = ReadEnPassant(field[3], g);
  if (!code) code = ReadHalfMove(field[4], g);
  if (!code) code = ReadFullMove(field[5], g);
  if (code) return code;
  Position pos;
  BuildPosition(g, pos);
  if (g.side == BLACK && InCheck(pos, WHITE)) return 18;
  if (g.side == WHITE && InCheck(pos, BLACK)) return 19;
  g.move = 0;
  g.score = 0;
  g.repetitions = 0;
  g.key = PositionKey(pos, 0);
  return 0;
}

void PrintFenError(const char* text, int code) {
  static const char* const kMessage[26][2] = {
      {"", ""},
      {"too many fields.", ""},
      {"fields missing.", ""},
      {"side field was incorrect.", ""},
      {"castling rights incorrect.", ""},
      {"en'passant field wrong.", ""},
      {"fifty move rule field incorrect.", ""},
      {"move number field wrong.", ""},
      {"a number containing three-digits was found.", ""},
      {"\n\nA number jump that was NOT a multiple of eight", "\nwas encountered."},
      {"number jump greater than 64 encountered.", ""},
      {"\n\nLast number encountered pushed the square", "\ncount over sixty-four."},
      {"bad token encountered.", ""},
      {"number of squares processed not equal to sixty-four.", ""},
      {"white pawn found on 1st rank.", ""},
      {"black pawn found on 1st rank.", ""},
      {"white pawn found on 8th rank.", ""},
      {"black pawn found on 8th rank.", ""},
      {"\n\nBlack has the right to move, but the white king", "\nis in check and could be illegally captured."},
      {"\n\nWhite has the right to move, but the black king", "\nis in check and could be illegally captured."},
      {"the white king is missing.", ""},
      {"the black king is missing.", ""},
      {"more than eight white pawns encountered.", ""},
      {"more than eight black pawns encountered.", ""},
      {"more than one white king found.", ""},
      {"more than one black king found.", ""},
  };
  // The text is shown without its line end so the message stays on its line.
  char shown[kMaxFenText + 1] = "";
  if (text) {
    std::strncpy(shown, text, kMaxFenText);
    shown[kMaxFenText] = '\0';
    shown[std::strcspn(shown, "\r\n")] = '\0';
  }
  Print("\nERROR- FEN position <%s> incorrect...", shown);
  Print("\nIllegal FEN position- ");
  if (code >= 1 && code <= 25) {
    Print("%s", kMessage[code][0]);
    if (kMessage[code][1][0]) Print("%s", kMessage[code][1]);
  }
  Print("\n");
}

namespace {

// An en passant square says the side not to move has just stepped a pawn two
// squares past it: that side's pawn stands in front of it, and the square
// and the one the pawn came from are empty.
bool EnPassantSquareIsPossible(const GamePosition& g) {
  const int sq = g.ep_square;
  if (sq == 0) return true;
  const int mover = g.side == WHITE ? BLACK : WHITE;  // the side that stepped
  const int row = mover == BLACK ? 2 : 5;             // rank 6 or rank 3
  if (RowOf(sq) != row) return false;
  const int pawn = mover == BLACK ? sq + 8 : sq - 8;
  const int origin = mover == BLACK ? sq - 8 : sq + 8;
  Bitboard occupied = 0;
  for (const auto& side : g.bb)
    for (Bitboard b : side) occupied |= b;
  return Has(g.bb[mover][PAWN], pawn) && !Has(occupied, sq) && !Has(occupied, origin);
}

}  // namespace

int CheckGamePosition(const GamePosition& g) {
  constexpr Bitboard kBackRanks = kRank1 | kRank8;
  if (g.bb[WHITE][KING] == 0) return 51;
  if (PopCount(g.bb[WHITE][KING]) > 1) return 52;
  if (g.bb[WHITE][PAWN] & kBackRanks) return 53;
  if (PopCount(g.bb[WHITE][PAWN]) > 8) return 54;
  if (g.bb[BLACK][KING] == 0) return 55;
  if (PopCount(g.bb[BLACK][KING]) > 1) return 56;
  if (g.bb[BLACK][PAWN] & kBackRanks) return 57;
  if (PopCount(g.bb[BLACK][PAWN]) > 8) return 58;
  Position pos;
  BuildPosition(g, pos);
  if (InCheck(pos, g.side == WHITE ? BLACK : WHITE)) return 59;
  if (!EnPassantSquareIsPossible(g)) return 60;
  return 50;
}

namespace {

// The letter of right i: its rook's file in Shredder-FEN; in X-FEN K/Q (k/q)
// when the rook is the outermost one on its side of the king, else the file.
char CastlingLetter(const GamePosition& g, int i, CastlingField style) {
  const Color c = RightColor(i);
  const int file = g.castle_file[i] & 7, row = c == WHITE ? 7 : 0;
  const char file_letter = char((c == WHITE ? 'A' : 'a') + file);
  if (style == CastlingField::kShredder) return file_letter;
  const bool king_side = RightIsKingSide(i);
  const Bitboard rooks = g.bb[c][ROOK] & (kRank8 << (8 * row));
  for (int f = king_side ? file + 1 : file - 1; f >= 0 && f < 8; f += king_side ? 1 : -1)
    if (Has(rooks, MakeSquare(f, row))) return file_letter;
  return king_side ? (c == WHITE ? 'K' : 'k') : (c == WHITE ? 'Q' : 'q');
}

}  // namespace

std::string WriteFen(const GamePosition& g, CastlingField style) {
  static constexpr char kLetters[2][7] = {"KQRBNP", "kqrbnp"};
  std::string fen;
  int run = 0;
  for (int sq = 0; sq < 64; ++sq) {
    char letter = 0;
    for (int c = 0; c < 2 && !letter; ++c)
      for (int t = 0; t < 6; ++t)
        if (Has(g.bb[c][t], sq)) {
          letter = kLetters[c][t];
          break;
        }
    if (letter) {
      if (run) fen += char('0' + run);
      run = 0;
      fen += letter;
    } else {
      ++run;
    }
    if (FileOf(sq) == 7) {
      if (run) fen += char('0' + run);
      run = 0;
      if (sq != 63) fen += '/';
    }
  }
  fen += g.side == WHITE ? " w " : " b ";
  if (g.castle & 15) {
    for (int i = 0; i < 4; ++i)
      if (g.castle & kCastleBit[i]) fen += CastlingLetter(g, i, style);
  } else {
    fen += '-';
  }
  fen += ' ';
  fen += g.ep_square > 0 && g.ep_square < 64 ? kSquareName[g.ep_square] : "-";
  // The move number is written at any size the reader takes, so that every
  // accepted position reads back; it follows the half-move clock only, so
  // that a clock left out does not shift the fields.
  char number[16];
  const bool fifty_written = g.fifty >= 0 && g.fifty <= 99;
  if (fifty_written) {
    std::snprintf(number, sizeof number, " %d", g.fifty);
    fen += number;
  }
  if (fifty_written && g.fullmove >= 1) {
    std::snprintf(number, sizeof number, " %d", g.fullmove);
    fen += number;
  }
  return fen;
}

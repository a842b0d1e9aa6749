// Chess960 start positions from their numbers. The number n places the men
// in this order: the light-squared bishop on file b, d, f or h by n % 4;
// then with n / 4 the dark-squared bishop on a, c, e or g by its remainder
// modulo 4; then with the next quotient the queen on the k-th free square
// (k = remainder modulo 6); the last quotient (0..9) picks the knights'
// pair among the five squares still free; rook, king and rook take the
// three left, from the a-file on.
#include "chess960.h"

std::string Chess960BackRank(int number) {
  if (number < 0 || number >= kChess960Starts) return "";
  std::string rank(8, ' ');
  int n = number;
  rank[size_t(2 * (n % 4) + 1)] = 'B';
  n /= 4;
  rank[size_t(2 * (n % 4))] = 'B';
  n /= 4;
  // The i-th file still free, counted from the a-file.
  const auto place_on_free = [&rank](int i, char piece) {
    for (size_t f = 0; f < 8; ++f)
      if (rank[f] == ' ' && i-- == 0) {
        rank[f] = piece;
        return;
      }
  };
  place_on_free(n % 6, 'Q');
  n /= 6;
  static constexpr int kKnights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                          {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The second knight first, so that the first one's index still counts the
  // same free squares.
  place_on_free(kKnights[n][1], 'N');
  place_on_free(kKnights[n][0], 'N');
  place_on_free(0, 'R');
  place_on_free(0, 'K');
  place_on_free(0, 'R');
  return rank;
}

std::string Chess960Fen(int number, CastlingField style) {
  const std::string white = Chess960BackRank(number);
  if (white.empty()) return "";
  std::string black = white;
  for (char& c : black) c = char(c - 'A' + 'a');
  const std::string fen = black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
  if (style == CastlingField::kXFen) return fen;
  GamePosition g;
  if (ReadFen(fen.c_str(), g) != 0) return "";
  return WriteFen(g, style);
}

// Board transformations on FEN text: the top-to-bottom mirror (which also
// exchanges the colours, so the evaluation's score changes sign), the
// left-to-right mirror (which loses the castling rights), and their use on
// the engine's current position.
#include "flip.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine.h"
#include "fen.h"
#include "setup.h"

namespace {

constexpr size_t kMaxFlipText = 128;

// The input as both transforms see it: at most 128 characters, leading
// blanks and tabs skipped.
std::string Prepared(const char* in) {
  std::string text(in ? in : "");
  if (text.size() > kMaxFlipText) text.resize(kMaxFlipText);
  const size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool IsSquareName(const std::string& s) {
  return s.size() == 2 && s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8';
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool FlipTopBottom(const char* in, std::string& out) {
  const std::string text = Prepared(in);
  std::vector<std::string> fields;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && IsFieldSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsFieldSeparator(text[i])) ++i;
    fields.push_back(text.substr(start, i - start));
  }
  if (fields.empty() || fields.size() > 6) return false;

  std::string placement = fields[0];
  for (char& c : placement) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isupper(u))
      c = char(std::tolower(u));
    else if (std::islower(u))
      c = char(std::toupper(u));
  }
  const std::vector<std::string> ranks = Split(placement, '/');
  if (ranks.size() != 8) return false;
  std::string result;
  for (int r = 7; r >= 0; --r) {
    result += ranks[size_t(r)];
    if (r) result += '/';
  }

  if (fields.size() > 1) result += fields[1] == "W" || fields[1] == "w" ? " b" : " w";

  if (fields.size() > 2) {
    const std::string& castling = fields[2];
    result += ' ';
    if (castling == "-") {
      result += '-';
    } else {
      // Black's letters become White's and White's Black's, each colour's
      // K and Q first, then rook files (X-FEN, Shredder-FEN) as they came.
      for (const bool to_white : {true, false}) {
        std::string letters;
        for (char c : castling) {
          const unsigned char u = static_cast<unsigned char>(c);
          if (to_white ? std::islower(u) : std::isupper(u)) letters += char(to_white ? std::toupper(u) : std::tolower(u));
        }
        const char king = to_white ? 'K' : 'k', queen = to_white ? 'Q' : 'q';
        if (letters.find(king) != std::string::npos) result += king;
        if (letters.find(queen) != std::string::npos) result += queen;
        for (char c : letters)
          if (c != king && c != queen) result += c;
      }
    }
  }

  if (fields.size() > 3) {
    const std::string& ep = fields[3];
    if (ep == "-") {
      result += " -";
    } else if (IsSquareName(ep)) {
      // Rank r becomes rank 9 - r: e3 <-> e6.
      result += ' ';
      result += ep[0];
      result += char('1' + ('8' - ep[1]));
    }
    // Text that names no square is dropped.
  }

  for (size_t f = 4; f < fields.size(); ++f) result += ' ' + fields[f];
  out = result;
  return true;
}

bool FlipLeftRight(const char* in, std::string& out) {
  std::string text = Prepared(in);

  // Placement: every rank reversed in place, digits keeping their meaning.
  const size_t placement_end = text.find_first_of(" \t");
  if (placement_end == std::string::npos) return false;
  for (size_t start = 0; start < placement_end;) {
    size_t end = text.find('/', start);
    if (end == std::string::npos || end > placement_end) end = placement_end;
    if (end == start) return false;  // an empty rank
    std::reverse(text.begin() + long(start), text.begin() + long(end));
    start = end + 1;
    if (end == placement_end) break;
    if (start == placement_end) return false;  // a "/" ends the field
  }

  // Castling: mirrored rights would need rooks on the other wing, so they
  // go. The field follows the side to move (its letters may be rook files).
  size_t i = placement_end;
  while (i < text.size() && IsBlankOrTab(text[i])) ++i;
  while (i < text.size() && !IsBlankOrTab(text[i])) ++i;
  while (i < text.size() && IsBlankOrTab(text[i])) ++i;
  if (i >= text.size()) return false;
  size_t field_end = i;
  while (field_end < text.size() && !IsBlankOrTab(text[field_end])) ++field_end;
  text = text.substr(0, i) + "-" + text.substr(field_end);
  ++i;

  // En passant: the file is mirrored.
  while (i < text.size() && IsBlankOrTab(text[i])) ++i;
  if (i < text.size() && text[i] != '-') {
    const char c = text[i];
    if (c >= 'a' && c <= 'h')
      text[i] = char('a' + 'h' - c);
    else if (c >= 'A' && c <= 'H')
      text[i] = char('A' + 'H' - c);
    else
      return false;
  }
  out = text;
  return true;
}

namespace {

bool FlipCurrent(bool top_bottom, bool left_right) {
  std::string fen = WriteFen(engine.Current());
  std::string flipped;
  if (top_bottom) {
    if (!FlipTopBottom(fen.c_str(), flipped)) return false;
    fen = flipped;
  }
  if (left_right) {
    if (!FlipLeftRight(fen.c_str(), flipped)) return false;
    fen = flipped;
  }
  SetPositionFromFen(fen.c_str());
  return true;
}

}  // namespace

bool FlipBoardTopBottom() { return FlipCurrent(true, false); }
bool FlipBoardLeftRight() { return FlipCurrent(false, true); }
bool FlipBoardBoth() { return FlipCurrent(true, true); }

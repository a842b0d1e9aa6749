// The principal variation as text, checked move by move on the root position.
#include "pv_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "../base/output.h"
#include "../base/settings.h"
#include "attacks.h"
#include "makemove.h"
#include "movegen.h"
#include "notation.h"
#include "search_internal.h"

namespace {

// A bounded text builder over a fixed buffer.
class TextBuffer {
 public:
  TextBuffer(char* buf, size_t size) : buf_(buf), size_(size) { buf_[0] = '\0'; }
  void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    // One byte is kept for the terminator, so once the buffer is full later pieces are dropped and
    // the text stays a valid string.
    if (len_ + 1 >= size_) return;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf_ + len_, size_ - len_, fmt, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what fitted; clamping keeps len_ on the
    // terminator after a truncated write.
    if (n > 0) len_ = std::min(size_ - 1, len_ + size_t(n));
  }
  void TurnFinalPlusIntoMate() {
    if (len_ > 0 && buf_[len_ - 1] == '+') buf_[len_ - 1] = '#';
  }

 private:
  char* buf_;
  size_t size_;
  size_t len_ = 0;
};

// Mark 5 adds no text but rewrites the last character, so it must be handled right after the
// move's SAN is appended.
void AddMark(TextBuffer& t, int mark) {
  if (mark == 3) t.Add("{EGTB}");
  else if (mark == 4) t.Add("!");
  else if (mark == 5) t.TurnFinalPlusIntoMate();
}

}  // namespace

// The cheap tests come first, so Make only sees a pseudo-legal move of the right colour. Make
// writes the entries of ply + 1; the board is taken back before returning.
bool IsLegalAtPly(Position& p, Color side, int ply, Move m) {
  if (m == 0 || ColorOf(m) != side || !IsPseudoLegal(p, ply, m)) return false;
  Make(p, ply, m);
  const bool legal = !InCheck(p, side);
  Unmake(p, ply, m);
  return legal;
}

const char* PVText(int n, int e, PvEntry* row) {
  static char text[4096];
  TextBuffer t(text, sizeof text);
  if (e > kMaxSearchPly) {
    Print("\nExceeded max depth of %d: depth= %d", 32, e);
    e = kMaxSearchPly;
  }
  // A line completed from the table is printed unmarked.
  for (int i = e - 1; i >= 0; --i)
    if (row[i].mark == 1 || row[i].mark == 2) row[i].mark = 0;

  Position& p = main_thread.pos;
  Color side = engine.root_side;
  t.Add("%d. ", n);
  if (side == BLACK) t.Add("... ");
  const Move first = row[0].move;
  if (e < 1 || !IsLegalAtPly(p, side, 0, first)) {
    std::snprintf(text, sizeof text, "ERROR- 1st move in variation is not a LEGAL move.");
    Print("\nERROR- !!\n");
    PrintMove(first);
    return text;
  }
  const SavedKeys saved = SaveKeys(main_thread);
  t.Add("%s", MoveToSan(p, first));
  Make(p, 0, first);
  AddMark(t, row[0].mark);
  int played = 1;
  // Odd c means White is to move and a new number is due. With Black to move at move 12, c starts
  // at 1, so the text runs "12. ... e5 13. Nf3".
  int c = side == BLACK ? 1 : 0;
  int number = n;
  const bool console = !xboard_mode;
  for (int i = 1; i < e; ++i) {
    side = Opponent(side);
    const Move m = row[i].move;
    // An illegal move ends the line quietly; played counts only the moves really made, so the loop
    // below takes back exactly those, last first.
    if (!IsLegalAtPly(p, side, i, m)) break;
    if (console && c > 0 && c % 7 == 0) t.Add("\n%22s", "");
    if (c % 2 == 1) t.Add(" %d.", ++number);
    t.Add(" %s", MoveToSan(p, m));
    Make(p, i, m);
    ++played;
    AddMark(t, row[i].mark);
    ++c;
  }
  for (int i = played - 1; i >= 0; --i) Unmake(p, i, row[i].move);
  RestoreKeys(main_thread, saved);
  return text;
}

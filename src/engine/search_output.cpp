// Search output in all its forms (console, Xboard, kibitz), principal
// variation text and the end-of-search statistics.
#include "search_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../console/output.h"
#include "../console/settings.h"
#include "../console/uci.h"
#include "attacks.h"
#include "makemove.h"
#include "movegen.h"
#include "notation.h"
#include "search_internal.h"

namespace {

// A bounded text builder over a fixed buffer.
class TextBuffer {
 public:
  // size must be at least 1, because the terminator is written here at once; the text stays
  // terminated even if nothing is ever added.
  TextBuffer(char* buf, size_t size) : buf_(buf), size_(size) { buf_[0] = '\0'; }
  // The implicit this counts as argument 1 for the format check, so the format string is argument
  // 2 and its values start at 3.
  void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (len_ + 1 >= size_) return;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf_ + len_, size_ - len_, fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text needed, not what fitted, so the sum is capped at
    // the terminator's place: with size 10 and length 6, an 8-character piece is cut and the
    // length becomes 9, after which Add does nothing.
    if (n > 0) len_ = std::min(size_ - 1, len_ + size_t(n));
  }
  // Works on the last character only, so it has to run right after the move's SAN was added;
  // without a final '+' the text is left as it is.
  void TurnFinalPlusIntoMate() {
    if (len_ > 0 && buf_[len_ - 1] == '+') buf_[len_ - 1] = '#';
  }

 private:
  char* buf_;
  size_t size_;
  size_t len_ = 0;
};

// Can `m` be played by `side` at `ply` of the engine position.
bool IsLegalHere(Position& p, Color side, int ply, Move m) {
  // The cheap tests come first, and Make runs only for a move that passed them. Pseudo-legal still
  // allows leaving the own king in check, which is found by playing the move and taking it back.
  if (m == 0 || ColorOf(m) != side || !IsPseudoLegal(p, ply, m)) return false;
  Make(p, ply, m);
  const bool legal = !InCheck(p, side);
  Unmake(p, ply, m);
  return legal;
}

void AddMark(TextBuffer& t, int mark) {
  if (mark == 3) t.Add("{EGTB}");
  else if (mark == 4) t.Add("!");
  else if (mark == 5) t.TurnFinalPlusIntoMate();
}

}  // namespace

Score DisplayedScore(Score s, Color root_side) {
  switch (engine.pov_display) {
    case 1: return -s;                               // Black's view
    case 2: return root_side == WHITE ? s : -s;      // the engine's (side to move) view
    case 3: return root_side == WHITE ? -s : s;      // the player's view
    default:
      // Interfaces read every score from the engine's side, the side to
      // move at the root.
      if (xboard_mode) return root_side == WHITE ? s : -s;
      return s;
  }
}

// Engine scores are in thousandths of a pawn, so 1230 becomes 123. Plies to mate are rounded up to
// moves: 5 plies for the side shown give 100003, and 4 plies against it give -100002.
int InterfaceScore(Score shown, int plies_to_mate) {
  if (plies_to_mate <= 0) return shown / 10;
  const int moves = (plies_to_mate + 1) / 2;
  return shown > 0 ? kInterfaceMate + moves : -(kInterfaceMate + moves);
}

// Plays the line move by move on the main thread's own position and takes it all back before
// returning. It also changes `row`: marks 1 and 2 are cleared there, not just left out of the
// text.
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
  // An unplayable first move replaces the whole text with an error message. No move of the line
  // has been made yet, so there is nothing to undo.
  if (e < 1 || !IsLegalHere(p, side, 0, first)) {
    std::snprintf(text, sizeof text, "ERROR- 1st move in variation is not a LEGAL move.");
    Print("\nERROR- !!\n");
    PrintMove(first);
    return text;
  }
  const SavedKeys saved = SaveKeys(main_thread);
  // SAN is worked out from the position before the move, so the text must be added before Make.
  t.Add("%s", MoveToSan(p, first));
  Make(p, 0, first);
  AddMark(t, row[0].mark);
  int played = 1;
  // c is odd when White is to move next, which is when a new number is due. From 12 with White at
  // the root, the reply has c = 0 and gets no number, then c = 1 prints "13."; with Black at the
  // root c starts at 1, so White's reply gets it.
  int c = side == BLACK ? 1 : 0;
  int number = n;
  const bool console = !xboard_mode;
  for (int i = 1; i < e; ++i) {
    side = Opponent(side);
    const Move m = row[i].move;
    // A later move that can't be played just ends the line; what was added so far is kept.
    if (!IsLegalHere(p, side, i, m)) break;
    // Only the console wraps, at c = 7, 14 and so on; the interface needs its thinking output on
    // one line.
    if (console && c > 0 && c % 7 == 0) t.Add("\n%22s", "");
    if (c % 2 == 1) t.Add(" %d.", ++number);
    t.Add(" %s", MoveToSan(p, m));
    Make(p, i, m);
    ++played;
    AddMark(t, row[i].mark);
    ++c;
  }
  // Undone in reverse order, and only the moves counted in `played`, since the loop may have
  // stopped before e. The keys saved before the first Make are put back afterwards.
  for (int i = played - 1; i >= 0; --i) Unmake(p, i, row[i].move);
  RestoreKeys(main_thread, saved);
  return text;
}

void Kibitz(const char* text) {
  if (!xboard_mode || !ics_connected || ics_mode == 0) return;
  std::fputs(ics_mode == 1 ? "tellall " : "tellothers ", stdout);
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  // Stdout may be buffered when it is a pipe, so the command is pushed out at once.
  std::fflush(stdout);
}

void Output(bool test, Color side, int depth, const SearchResult& r, int kind, int plies_to_mate) {
  // Comes before the show_pv test, so UCI output doesn't depend on posting.
  if (uci_mode) UciSearchInfo(side, depth, main_thread.state.max_ply, r, kind, plies_to_mate);
  if (!show_pv) return;
  const SearchOutputCopy copy_to_test_page;
  const Score shown = DisplayedScore(r.score, side);
  const int number = main_thread.state.root_move_number;
  // A forced move is shown alone, without the rest of the row.
  const int pv_end = kind == OUTPUT_FORCED ? 1 : r.pv_end;
  // The root move's text is needed before PVText reuses its buffer.
  char root_move[24] = "";
  if (kind == OUTPUT_FAIL_HIGH || kind == OUTPUT_FORCED) {
    const Move m = main_thread.pv[0][0].move;
    if (IsLegalHere(main_thread.pos, side, 0, m)) std::snprintf(root_move, sizeof root_move, "%s", MoveToSan(main_thread.pos, m));
  }
  const char* line = PVText(number, pv_end, main_thread.pv[0]);

  // Interface line.
  const char* prefix = kind == OUTPUT_FAIL_LOW ? "-- " : kind == OUTPUT_FAIL_HIGH ? "++ " : "";
  // A mate line comes with its distance; a fail high or low in the mate band
  // carries it in its score.
  const int plies = kind == OUTPUT_MATE      ? plies_to_mate
                    : IsMateScore(r.score)   ? MATE_SCORE - std::abs(r.score)
                                             : 0;
  // A zero `plies` makes InterfaceScore give centipawns instead of a mate score.
  XboardPrint("%s%d %d %d %d %s", prefix, depth, InterfaceScore(shown, plies), r.time, r.nodes, line);

  // Chess-server line.
  if ((kind == OUTPUT_NORMAL || kind == OUTPUT_MATE) && depth >= 9 && r.status != STATUS_BOOK) {
    // Room for PVText's 4096 bytes plus the figures in front. Time is in centiseconds, hence the
    // factor 100: 50000 nodes in 250 give 20000 nps. A zero time would divide by zero, so the rate
    // is then left out.
    char kib[4400];
    if (r.time != 0)
      std::snprintf(kib, sizeof kib, "%5.2f / %d, nps=%d PV: %s", shown / 1000.0, depth,
                    int(int64_t(r.nodes) * 100 / r.time), line);
    else
      std::snprintf(kib, sizeof kib, "%5.2f / %d, PV: %s", shown / 1000.0, depth, line);
    Kibitz(kib);
  }

  // Console line.
  Print("\n%s %2d  ", test ? "+" : " ", depth);
  const int seconds = r.time / 100;
  const int days = seconds / 86400;
  if (days > 0) Print("%03d:", days);
  // Hours wrap at 24 because days are printed separately: 90005 seconds read 001:01:00:05.
  Print("%02d:%02d:%02d ", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
  switch (kind) {
    case OUTPUT_NORMAL:
      // The two spaces stand in for a minus sign and for a tens digit, so scores line up.
      if (shown >= 0) Print(" ");
      if (std::abs(shown) < 10000) Print(" ");
      Print("%-4.2f", shown / 1000.0);
      Print("  %s", line);
      break;
    case OUTPUT_MATE: {
      const Score own = side == WHITE ? r.score : -r.score;
      // The side that mates makes the last ply, so its count rounds up (5 plies are 3 moves); the
      // mated side's rounds down (4 plies are 2).
      const int moves = own > 0 ? (plies_to_mate + 1) / 2 : plies_to_mate / 2;
      if (moves < 10) Print(" ");
      Print("MAT-%d  %s", moves, line);
      break;
    }
    case OUTPUT_FAIL_HIGH:
      Print("  +.++");
      if (side == WHITE)
        Print("  %d. %s!!", number, root_move);
      else
        Print("  %d. ... %s!!", number, root_move);
      break;
    case OUTPUT_FAIL_LOW:
      Print("  -.--");
      Print("  %s", line);
      break;
    case OUTPUT_FORCED:
      Print("FORCED  %s\n", root_move);
      break;
    default:
      break;
  }
}

void SetPollInterval(int64_t nodes, uint32_t centiseconds) {
  // The next search polls about every hundredth of a second: a coarser
  // interval lets a timed search run past its budget and lose on time.
  if (centiseconds == 0) return;
  const int64_t interval = nodes * 100 / centiseconds / kPollsPerSecond;
  // At least 1, so that a very slow search doesn't yield an interval of zero; the upper bound
  // keeps the value within 32 bits.
  engine.poll_interval = uint32_t(std::clamp<int64_t>(interval, 1, 1 << 30));
}

void PrintStatistics(const SearchResult& r, bool timed) {
  if (engine.analysis_mode) return;
  const int64_t nps = r.time != 0 ? int64_t(r.nodes) * 100 / r.time : 0;
  // Done even when nothing is printed, but not in analysis mode, which has already returned.
  SetPollInterval(r.nodes, uint32_t(r.time));
  if (show_pv) {
    Print("\n");
    const double qshare = r.nodes ? 100.0 * double(r.qnodes) / double(r.nodes) : 0.0;
    Print("\n    time:%g nodes:%d qnodes:%d (%4.2f%%) ", r.time / 100.0, r.nodes, r.qnodes, qshare);
    if (r.time != 0) Print("nps:%d ", int(nps));
    Print("abf:%-6.2f", r.branching);
    Print("\n    Max depth: %d  timeout: %d, check nodes: %lu", main_thread.state.max_ply, int(main_thread.state.poll_count),
          static_cast<unsigned long>(engine.poll_interval));
    Print("\n");
  }
  // An overrun of up to 100 centiseconds, one second, is tolerated before the error is printed.
  if (timed && engine.search_type != SEARCH_FIXED_DEPTH && uint32_t(r.time) > engine.time_per_move + 100) {
    Print("\nERROR- Search time was too long: ");
    Print("time: %lu, time/move: %lu", static_cast<unsigned long>(r.time),
          static_cast<unsigned long>(engine.time_per_move));
    Print("\n");
  }
}

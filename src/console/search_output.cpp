// Search output at the console and to the Xboard interface (and a chess
// server's kibitz), the end-of-search statistics, and the console's report.
#include "search_output.h"

#include <cstdio>
#include <cstdlib>

#include "base/output.h"
#include "base/settings.h"
#include "commands.h"
#include "engine/book.h"
#include "engine/notation.h"
#include "engine/pv_text.h"

// Turns one search result into up to three lines of text: an interface line through XboardPrint, a
// chess-server line through Kibitz and a console line through Print. ConsoleSearchReport takes the
// search's callbacks and hands iterations to Output, the end of a search to PrintStatistics and
// the poll to PollInput. Scores arrive from White's view in thousandths of a pawn, and Output
// turns them once with DisplayedScore, so its numeric scores share one point of view. It reads the
// moves and the root move number from main_thread, so it must run while these still belong to the
// result it is given.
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

// Dividing thousandths by ten gives centipawns, cut toward zero: 1239 becomes 123. A mate 5 plies
// away is 3 moves, so it is sent as 100003, or -100003 when the shown score is negative.
int InterfaceScore(Score shown, int plies_to_mate) {
  if (plies_to_mate <= 0) return shown / 10;
  const int moves = (plies_to_mate + 1) / 2;
  return shown > 0 ? kInterfaceMate + moves : -(kInterfaceMate + moves);
}

void Kibitz(const char* text) {
  if (!xboard_mode || !ics_connected || ics_mode == 0) return;
  std::fputs(ics_mode == 1 ? "tellall " : "tellothers ", stdout);
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output(bool test, Color side, int depth, const SearchResult& r, int kind, int plies_to_mate, bool to_server) {
  if (!show_pv) return;
  const SearchOutputCopy copy_to_test_page;
  const Score shown = DisplayedScore(r.score, side);
  const int number = main_thread.state.root_move_number;
  const int pv_end = kind == OUTPUT_FORCED ? 1 : r.pv_end;
  // The root move's text is needed before PVText reuses its buffer.
  char root_move[24] = "";
  if (kind == OUTPUT_FAIL_HIGH || kind == OUTPUT_FORCED) {
    // The move is turned into text only if it is legal at the root; otherwise root_move stays
    // empty and the console line names no move.
    const Move m = main_thread.pv[0][0].move;
    if (IsLegalAtPly(main_thread.pos, side, 0, m))
      std::snprintf(root_move, sizeof root_move, "%s", MoveToSan(main_thread.pos, m));
  }
  const char* line = PVText(number, pv_end, main_thread.pv[0]);

  // Interface line.
  const char* prefix = kind == OUTPUT_FAIL_LOW ? "-- " : kind == OUTPUT_FAIL_HIGH ? "++ " : "";
  // A mate line comes with its distance; a fail high or low in the mate band
  // carries it in its score.
  const int plies = kind == OUTPUT_MATE      ? plies_to_mate
                    : IsMateScore(r.score)   ? MATE_SCORE - std::abs(r.score)
                                             : 0;
  // The time goes out in centiseconds, unlike the console line, which splits it into hours,
  // minutes and seconds.
  XboardPrint("%s%d %d %d %d %s", prefix, depth, InterfaceScore(shown, plies), r.time, r.nodes, line);

  // Chess-server line.
  if (to_server && (kind == OUTPUT_NORMAL || kind == OUTPUT_MATE) && depth >= 9 && r.status != STATUS_BOOK) {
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
  // A time of 9012345 centiseconds is 90123 seconds, shown as 001:01:02:03 with the day in front;
  // below one day that field is left out.
  const int seconds = r.time / 100;
  const int days = seconds / 86400;
  if (days > 0) Print("%03d:", days);
  Print("%02d:%02d:%02d ", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
  switch (kind) {
    case OUTPUT_NORMAL:
      // One space stands in for a minus sign and one for a missing tens digit, so the moves line
      // up: 1234 prints as two spaces and 1.23, as wide as -12.34.
      if (shown >= 0) Print(" ");
      if (std::abs(shown) < 10000) Print(" ");
      Print("%-4.2f", shown / 1000.0);
      Print("  %s", line);
      break;
    case OUTPUT_MATE: {
      const Score own = side == WHITE ? r.score : -r.score;
      // The mating side also makes the last move, so its plies round up: 5 plies are 3 own moves.
      // The side being mated in 4 plies faces 2 moves of the opponent.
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

void PrintStatistics(const SearchResult& r, bool timed) {
  if (engine.analysis_mode) return;
  // The product is taken in 64 bits because a 32-bit one would overflow above 21474836 nodes; a
  // time of zero would divide by zero.
  const int64_t nps = r.time != 0 ? int64_t(r.nodes) * 100 / r.time : 0;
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
  // Both times are in centiseconds and one second of excess is allowed: with 500 per move, the
  // message starts at 601. It does not depend on show_pv.
  if (timed && engine.search_type != SEARCH_FIXED_DEPTH && uint32_t(r.time) > engine.time_per_move + 100) {
    Print("\nERROR- Search time was too long: ");
    Print("time: %lu, time/move: %lu", static_cast<unsigned long>(r.time),
          static_cast<unsigned long>(engine.time_per_move));
    Print("\n");
  }
}

bool ConsoleSearchReport::MustStop(const SearchProgress& progress) { return PollInput(progress); }

void ConsoleSearchReport::Iteration(const IterationReport& l) {
  Output(l.test, l.side, l.depth, l.result, l.kind, l.plies_to_mate, l.multipv == 1);
}

void ConsoleSearchReport::BookMove(const Position& root, Color side, Move, bool analysis) {
  Print("\nBOOK\n");
  // The four zeros fill the depth, score, time and node fields, so the book moves have the shape
  // of a thinking line.
  if (analysis) XboardPrint("0 0 0 0 (%s)", BookMovesText(root, side).c_str());
}

void ConsoleSearchReport::Finished(const SearchResult& result, bool timed) { PrintStatistics(result, timed); }

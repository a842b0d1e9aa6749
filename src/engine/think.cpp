// The search entry: Think with its iterative deepening, aspiration windows
// and fail-low time extension, and the further lines of a several-line
// search; the root search with its own move ordering and its filters (the
// moves asked for, those left out, those of the lines already found); the
// principal-variation array (completion from the table, validation of the
// root line).
#include <algorithm>
#include <chrono>
#include <thread>

#include "../base/clock.h"
#include "attacks.h"
#include "book.h"
#include "eval.h"
#include "makemove.h"
#include "movegen.h"
#include "ordering.h"
#include "play_level.h"
#include "rephash.h"
#include "root_lines.h"
#include "search.h"
#include "search_internal.h"
#include "search_report.h"
#include "search_threads.h"
#include "see.h"
#include "tablebase.h"
#include "timecontrol.h"

TestMoveList test_move_list;
bool test_solved = false;

namespace {

// Between searches, a report that keeps to the clock alone.
ClockReport clock_report;

// Makes `report` the running search's, for its poll too, until the scope ends.
class ReportScope {
 public:
  explicit ReportScope(SearchReport& report) : outer_(active_report) { active_report = &report; }
  ~ReportScope() { active_report = outer_; }
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;

 private:
  SearchReport* outer_;
};

// A playing level's search: once its budget of nodes is spent the search
// stops; otherwise the front end's report decides.
class LevelReport final : public SearchReport {
 public:
  explicit LevelReport(SearchReport& outer) : outer_(outer) {}
  void SetBudget(int64_t nodes) { budget_ = nodes; }
  bool Spent() const { return spent_; }
  bool MustStop(const SearchProgress& progress) override {
    if (budget_ > 0 && progress.nodes >= budget_) {
      spent_ = true;
      engine.searching = false;
      return true;
    }
    return outer_.MustStop(progress);
  }
  void Iteration(const IterationReport& line) override { outer_.Iteration(line); }
  void BookMove(const Position& root, Color side, Move move, bool analysis) override {
    outer_.BookMove(root, side, move, analysis);
  }
  void Finished(const SearchResult& result, bool timed) override { outer_.Finished(result, timed); }

 private:
  SearchReport& outer_;
  int64_t budget_ = 0;
  bool spent_ = false;
};

// Keeps asking `report` (which reads the input) until `done` holds, the
// search is stopped or the report stops it; true unless stopped.
template <typename Done>
bool WaitWhileReading(SearchReport& report, Done done) {
  while (!done()) {
    if (!engine.searching || report.MustStop(search_progress)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return engine.searching;
}

}  // namespace

SearchReport* active_report = &clock_report;

void StartSearchFromGame() {
  AdvanceSearchAge();
  FillRepetitionsFromGame();
}

namespace {

// The table's move for the position at `ply` with `side` to move, or 0.
Move TableMove(Color side, int ply) {
  SearchThread& th = ThisThread();
  Score score;
  int bound = 0, draft = 0;
  bool threat = false;
  Move move = 0;
  // The largest depth: any EXACT or LOWER entry yields its move.
  if (engine.tt->Probe(th.key, side, ply, 32767, &score, &bound, &move, &draft, &threat) == 0) return 0;
  return move;
}

// Plays `move` and then the table's moves from `ply` on while they are
// playable, entering them in row `row` with the table mark; everything is
// undone. Returns the ply at which the line ends.
int ExtendLineFromTable(int row, Color side, int ply, Move move) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  const SavedKeys saved = SaveKeys(th);
  const int start = ply;
  Move played[MAX_PLY];
  while (ply < kMaxSearchPly && move && IsPseudoLegal(p, ply, move)) {
    Make(p, ply, move);
    if (InCheck(p, side)) {
      Unmake(p, ply, move);
      break;
    }
    th.pv[row][ply] = PvEntry{1, move};
    UpdateKeysForMove(p, ply, move, th.key, th.pawn_key);
    played[ply++] = move;
    side = Opponent(side);
    move = TableMove(side, ply);
  }
  for (int i = ply - 1; i >= start; --i) Unmake(p, i, played[i]);
  RestoreKeys(th, saved);
  return ply;
}

// Cuts row 0 at its first unplayable move, then extends it from the table;
// returns the new PV end.
int ValidateRootLine(Color side, int pv_end) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  pv_end = std::clamp(pv_end, 1, kMaxSearchPly);
  const SavedKeys saved = SaveKeys(th);
  int ply = 0;
  Color mover = side;
  while (ply < pv_end) {
    const Move m = th.pv[0][ply].move;
    if (m == 0 || ColorOf(m) != mover || !IsPseudoLegal(p, ply, m)) break;
    Make(p, ply, m);
    if (InCheck(p, mover)) {
      Unmake(p, ply, m);
      break;
    }
    UpdateKeysForMove(p, ply, m, th.key, th.pawn_key);
    ++ply;
    mover = Opponent(mover);
  }
  const int kept = ply;
  const int end = ExtendLineFromTable(0, mover, kept, TableMove(mover, kept));
  for (int i = kept - 1; i >= 0; --i) Unmake(p, i, th.pv[0][i].move);
  RestoreKeys(th, saved);
  return end;
}

// Moves the elements of list[0, n) for which `pred` holds to the front,
// keeping the order inside both parts.
template <typename Pred>
void StablePartition(Move* list, int n, Pred pred) {
  Move rest[kMaxMoves];
  int front = 0, back = 0;
  for (int i = 0; i < n; ++i) {
    if (pred(list[i]))
      list[front++] = list[i];
    else
      rest[back++] = list[i];
  }
  std::copy(rest, rest + back, list + front);
}

bool IsPawnAdvanceOrPromotion(Move m) {
  const MoveType type = TypeOf(m);
  if (type != PROMOTION && type != PCAPTURE && PieceOf(m) != PAWN) return false;
  const int rank = ColorOf(m) == WHITE ? RankOf(ToSq(m)) : 9 - RankOf(ToSq(m));
  return rank >= 6;
}

// Keeps the moves of list[0, n) that the root filter allows, in their order;
// returns how many are left. Without a filter every move stays.
int KeepAllowedRootMoves(Move* list, int n) {
  const std::vector<Move>& allowed = engine.root_moves_only;
  if (allowed.empty()) return n;
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (std::find(allowed.begin(), allowed.end(), list[i]) != allowed.end()) list[kept++] = list[i];
  return kept;
}

// Drops the moves of list[0, n) found in `left_out[0, count)`, keeping the
// order of the rest; returns how many are left.
int DropRootMoves(Move* list, int n, const Move* left_out, int count) {
  if (count == 0) return n;
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (std::find(left_out, left_out + count, list[i]) == left_out + count) list[kept++] = list[i];
  return kept;
}

// The root moves the user left out of the running analysis (every thread
// reads them; set before the threads start).
const std::vector<Move>* excluded_moves = nullptr;

int DropExcludedRootMoves(Move* list, int n) {
  if (excluded_moves == nullptr) return n;
  return DropRootMoves(list, n, excluded_moves->data(), int(excluded_moves->size()));
}

// A several-line iteration searches line k without the root moves of lines
// 1 to k - 1: those moves, which only the main thread's root leaves out
// (the helpers search every move and fill the shared table).
Move line_moves[kMaxMultiPv];
int line_move_count = 0;

// One line of a several-line iteration: its score (side to move's view),
// where its line ends, the deepest ply reached when it was found, and the
// line itself.
struct RootLine {
  Score score;
  int pv_end;
  int seldepth;
  PvEntry pv[MAX_PLY];
};
RootLine found_lines[kMaxMultiPv];
// The lines of the last several-line iteration that finished: a playing
// level chooses its move among them.
RootLine level_lines[kMaxMultiPv];
int level_line_count = 0;
// The last iteration's line moves, best first: line k searches its move
// first, as line 1 does with the previous best move.
Move previous_line_move[kMaxMultiPv];

// A root score (side to move's view) as the reports show it: White's view,
// a mate counted one ply nearer.
Score ShownScore(Score score, Color side) {
  const Score white = side == WHITE ? score : -score;
  return IsMateScore(score) ? white + (side == WHITE ? -1 : 1) : white;
}

// Plies to the mate a root score announces, 0 for no mate.
int PliesToMate(Score score) { return IsMateScore(score) ? MATE_SCORE - (score < 0 ? -score : score) : 0; }

// Short text of a root move for the analysis status line.
void RootMoveText(Move m, char* out) {
  const int to = ToSq(m);
  if (PieceOf(m) == PAWN && TypeOf(m) != PROMOTION && TypeOf(m) != PCAPTURE) {
    if (TypeOf(m) == CAPTURE || TypeOf(m) == ENPASSANT)
      std::snprintf(out, 16, "%cx%s", 'a' + FileOf(FromSq(m)), kSquareName[to]);
    else
      std::snprintf(out, 16, "%s", kSquareName[to]);
  } else if (TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE) {
    std::snprintf(out, 16, "%s=%c", kSquareName[to], kPieceLetter[PieceOf(m)]);
  } else {
    std::snprintf(out, 16, "%c%s", kPieceLetter[PieceOf(m)], kSquareName[to]);
  }
}

template <Color C>
NodeResult Root(int depth, Score alpha, Score beta) {
  constexpr Color O = Opponent(C);
  SearchThread& th = ThisThread();
  SearchState& st = th.state;
  Position& p = th.pos;
  TranspositionTable& tt = *engine.tt;

  // 1. Count, poll, publish the window.
  ++st.nodes;
  if (PollDue(th)) return {0, 0};
  ++st.batches;
  st.root_alpha = alpha;
  st.root_beta = beta;

  // 2. Generate.
  Move* list = th.move_stack;
  const bool in_check = InCheckT<C>(p);
  int n = 0;
  if (!in_check) {
    n = GenerateCaptures<C>(p, 0, list);
    OrderBySEE(C, 0, n);
    n += GenerateQueenPromotionCaptures<C>(p, 0, list + n);
    n += GenerateQueenPromotions<C>(p, 0, list + n);
    if (p.castle_rights[0] & (C == WHITE ? CASTLE_WHITE : CASTLE_BLACK)) n += GenerateCastling<C>(p, 0, list + n);
    n += GenerateQuiet<C>(p, 0, list + n);
    n += GenerateUnderPromotionCaptures<C>(p, 0, list + n);
    n += GenerateUnderPromotions<C>(p, 0, list + n);
  } else {
    n = GenerateEvasions<C>(p, 0, list).count;
  }

  // 3. Endgame tablebases: they may answer the root, switch the search's
  // probes off or filter the list.
  {
    Score tb_score;
    int tb_end;
    if (th.IsMain() && ProbeTablebaseRoot(C, list, &n, &tb_score, &tb_end)) return {tb_score, tb_end};
  }

  // 4. Legal moves only, then tactical moves first and the rest by the
  // evaluation after the move.
  int legal = 0;
  for (int i = 0; i < n; ++i) {
    MakeT<C>(p, 0, list[i]);
    const bool ok = !InCheckT<C>(p);
    UnmakeT<C>(p, 0, list[i]);
    if (ok) list[legal++] = list[i];
  }
  n = DropExcludedRootMoves(list, KeepAllowedRootMoves(list, legal));
  // Lines 2 and on of a several-line iteration: no table entry for the
  // root, whose best move they do not search.
  const bool later_line = th.IsMain() && line_move_count > 0;
  if (later_line) n = DropRootMoves(list, n, line_moves, line_move_count);
  StablePartition(list, n, [](Move m) { return TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE; });
  StablePartition(list, n, [&](Move m) {
    MakeT<C>(p, 0, m);
    const bool check = InCheckT<O>(p);
    UnmakeT<C>(p, 0, m);
    return check;
  });
  StablePartition(list, n, [](Move m) { return IsCaptureOrPromotion(m); });
  int tactical = 0;
  while (tactical < n && IsCaptureOrPromotion(list[tactical])) ++tactical;
  for (int i = tactical; i < n; ++i) {
    MakeT<C>(p, 0, list[i]);
    const SavedKeys saved = ApplyMoveKeys(th, p, 0, list[i]);
    const Score e = Evaluate(O, 1);
    UnmakeT<C>(p, 0, list[i]);
    RestoreKeys(th, saved);
    th.move_order[i] = C == WHITE ? e : -e;
  }
  StableSortByScore(tactical, n);

  // 5. The previous best move first, from iteration 6 on.
  if (st.iteration >= 6 && n >= 2 && st.previous_best) {
    for (int i = 1; i < n; ++i)
      if (list[i] == st.previous_best) {
        std::rotate(list, list + i, list + i + 1);
        break;
      }
  }

  // 6.
  if (th.IsMain()) search_progress.moves_total = n;
  st.reduction[0] = 0;
  st.threat[0] = 0;
  st.current[0] = 0;
  Score best = -MATE_SCORE;
  Move best_move = 0;
  int pv_end = 0;
  const bool single_evasion = in_check && n == 1;

  // 7. The root moves.
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    if (th.IsMain()) {
      search_progress.moves_left = n - i;
      RootMoveText(m, search_progress.current_move);
      search_progress.root_move = m;
    }
    MakeT<C>(p, 0, m);
    st.current[0] = m;
    ++st.moves_made;
    const SavedKeys saved = ApplyMoveKeys(th, p, 0, m);
    th.rep.Add(O, th.key);
    const bool gives_check = InCheckT<O>(p);
    int reduce = gives_check ? 0 : ONE_PLY;
    if (IsPawnAdvanceOrPromotion(m)) reduce -= ONE_PLY / 2;
    if ((TypeOf(m) == CAPTURE || TypeOf(m) == PCAPTURE) && CapturedOf(m) != PAWN &&
        p.pawn_count + 2 == p.men_count)
      reduce -= ONE_PLY;
    if (single_evasion) reduce -= ONE_PLY;
    const int d = depth - reduce;
    const int type = i <= 3 ? 0 : 1;
    auto child = [&](Score a, Score b, int node_type) {
      if (d <= 0) return Quiesce<O>(1, d, 0, gives_check, 2, a, b, n);
      return Search<O>(1, d, a, b, gives_check, node_type, true, n);
    };
    const Score floor = std::max(alpha, best);
    NodeResult res;
    Score score;
    if (i == 0) {
      res = child(-beta, -floor, type);
      score = -res.score;
    } else {
      res = child(-floor - 1, -floor, type);
      score = -res.score;
      // Only a move that beats the window's lower edge needs the full window.
      if (Running(th) && score > floor && score < beta) {
        res = child(-beta, -score, 0);
        score = -res.score;
      }
    }
    if (Running(th) && score > best) {
      best = score;
      best_move = m;
      pv_end = res.pv_end;
      SetPvRow(th, 0, m, pv_end);
    }
    th.rep.Remove(O, th.key);
    UnmakeT<C>(p, 0, m);
    RestoreKeys(th, saved);
    if (!Running(th)) return {0, 0};
    if (best >= beta) {
      if (!later_line) tt.Store(th.key, C, best, 0, depth, LOWER, best_move, false);
      return {best, pv_end};
    }
  }

  // 8. After the last move.
  if (n == 0) {
    if (in_check) {
      if (!later_line) tt.Store(th.key, C, -MATE_SCORE, 0, depth, EXACT, 0, false);
      return {-MATE_SCORE, 0};
    }
    return {DrawValue(C), 0};
  }
  if (best > alpha) {
    if (!IsCaptureOrPromotion(best_move) || best < -MATE_BAND) {
      UpdateKillers(0, best_move, best < -MATE_BAND);
      UpdateHistory(C, depth, best_move);
    }
    if (!later_line) tt.Store(th.key, C, best, 0, depth, EXACT, best_move, false);
  } else if (!later_line) {
    tt.Store(th.key, C, best, 0, depth, UPPER, 0, false);
  }
  return {best, pv_end};
}

NodeResult RootFor(Color side, int depth, Score alpha, Score beta) {
  return side == WHITE ? Root<WHITE>(depth, alpha, beta) : Root<BLACK>(depth, alpha, beta);
}

// Lines 2 to `lines` of iteration `n`, after line 1 (`first_score`, its
// line in `first` up to `first_end`): each on the full window, for an exact
// score, without the root moves of the lines before it. When line 1's score
// is only a bound (`first_exact` false) it is searched again the same way.
// The lines found go into found_lines, best score first; returns how many
// there are (fewer when the search stopped or no move was left; at least 1).
int SearchFurtherLines(Color side, int n, int lines, bool first_exact, Score first_score, const PvEntry* first,
                       int first_end) {
  SearchThread& th = ThisThread();
  SearchState& st = th.state;
  RootLine& top = found_lines[0];
  top.score = first_score;
  top.pv_end = first_end;
  top.seldepth = st.max_ply;
  std::copy(first, first + MAX_PLY, top.pv);
  line_moves[0] = first[0].move;
  line_move_count = first_exact ? 1 : 0;
  int found = line_move_count;
  const Move previous_best = st.previous_best;
  while (found < lines) {
    st.previous_best = previous_line_move[found];
    const NodeResult r = RootFor(side, n * ONE_PLY, -MATE_SCORE, MATE_SCORE);
    if (!engine.searching) break;
    const Move m = th.pv[0][0].move;
    // No move was left to search (the row still holds an earlier line).
    if (r.pv_end == 0 || std::find(line_moves, line_moves + line_move_count, m) != line_moves + line_move_count)
      break;
    RootLine& line = found_lines[found++];
    line.score = r.score;
    line.pv_end = ValidateRootLine(side, r.pv_end);
    line.seldepth = st.max_ply;
    std::copy(th.pv[0], th.pv[0] + MAX_PLY, line.pv);
    line_moves[line_move_count++] = m;
  }
  line_move_count = 0;
  st.previous_best = previous_best;
  found = std::max(found, 1);  // line 1 as it came, when its search again was cut short
  std::stable_sort(found_lines, found_lines + found,
                   [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
  for (int k = 0; k < found; ++k) previous_line_move[k] = found_lines[k].pv[0].move;
  return found;
}

// Reports lines 1 to `found` of iteration `n` in turn (each in row 0 of the
// principal-variation array while its report runs) as lines of a search of
// `lines` lines, from `totals` for the search's figures.
void ReportLines(SearchReport& report, bool test, Color side, int n, int found, int lines,
                 const SearchResult& totals) {
  SearchThread& th = ThisThread();
  for (int k = 0; k < found; ++k) {
    const RootLine& line = found_lines[k];
    SearchResult shown = totals;
    shown.score = ShownScore(line.score, side);
    shown.pv_end = line.pv_end;
    std::copy(line.pv, line.pv + MAX_PLY, th.pv[0]);
    report.Iteration({IsMateScore(line.score) ? OUTPUT_MATE : OUTPUT_NORMAL, test, side, n, line.seldepth,
                      PliesToMate(line.score), shown, k + 1, lines});
  }
  std::copy(found_lines[0].pv, found_lines[0].pv + MAX_PLY, th.pv[0]);
}

// Is `m` in the test list, and with which flag (-1 none).
int TestListFlag(Move m) {
  for (int i = 0; i < test_move_list.count; ++i)
    if (test_move_list.entry[i].move == m) return test_move_list.entry[i].avoided;
  return -1;
}

}  // namespace

NodeResult SearchRoot(Color side, int depth, Score alpha, Score beta) { return RootFor(side, depth, alpha, beta); }

int ValidatedRootLine(Color side, int pv_end) { return ValidateRootLine(side, pv_end); }

int CompletePVFromTable(Color side, int ply, Move move) {
  SearchThread& th = ThisThread();
  if (ply > kMaxSearchPly) return kMaxSearchPly;
  if (!IsPseudoLegal(th.pos, ply, move)) return ply;
  return ExtendLineFromTable(ply, side, ply, move);
}

void Think(SearchResult& result, const GamePosition& entry, bool analysis, bool test, SearchReport& front_report) {
  // A playing level searches its budget of nodes on one thread and chooses
  // among its best few root moves.
  const bool level = LevelHolds(analysis);
  const LevelPlan plan = PlanForLevel(engine.level_elo);
  LevelReport level_report(front_report);
  SearchReport& report = level ? level_report : front_report;
  const ReportScope report_scope(report);
  SearchThread& th = ThisThread();
  SearchState& st = th.state;
  Position& p = th.pos;

  // 1. The root position from the game record.
  result = SearchResult{};
  const Color side = Color(entry.side & 1);
  engine.root_side = side;
  BuildPosition(entry, p);
  th.key = PositionKey(p, 0);
  th.pawn_key = ComputePawnKey(p.board);
  st.root_move_number = entry.fullmove > 0 ? entry.fullmove : 1;

  // 2. No negative contempt in pawn endings.
  if (engine.contempt < 0 && p.pawn_count + 2 == p.men_count) engine.contempt = 0;

  // 3. Forced moves; a position without moves is not searched.
  Move legal_moves[kMaxMoves];
  const int all_legal = GenerateLegal(p, side, 0, legal_moves);
  // A filter that allows no legal move is ignored rather than leave the
  // search without a move.
  int legal = KeepAllowedRootMoves(legal_moves, all_legal);
  if (legal == 0 && all_legal > 0) {
    engine.root_moves_only.clear();
    legal = all_legal;
  }
  // An analysis leaves out the moves the user excluded; with every move
  // left out there is nothing to analyse.
  excluded_moves = analysis ? &ExcludedRootMoves(entry) : nullptr;
  if (legal > 0) {
    legal = DropExcludedRootMoves(legal_moves, legal);
    if (legal == 0) {
      result.finished = 1;
      result.status = STATUS_SEARCHED;
      return;
    }
  }
  if (legal == 0) {
    const Score s = InCheck(p, side) ? -MATE_SCORE : DrawValue(side);
    result.score = side == WHITE ? s : -s;
    result.finished = 1;
    result.status = STATUS_SEARCHED;
    return;
  }
  if (legal == 1 && !analysis) {
    result.best_move = legal_moves[0];
    result.depth = 1;
    result.pv_end = 1;
    result.finished = 1;
    result.status = STATUS_FORCED;
    th.pv[0][0] = PvEntry{0, legal_moves[0]};
    report.Iteration({OUTPUT_FORCED, test, side, 1, st.max_ply, 0, result});
    if (test) test_solved = test_move_list.SolvedBy(legal_moves[0]);
    return;
  }

  // 4. Opening book; `book off` stops book moves as well. Not while
  // pondering (infinite outside analysis) nor in test-suite runs.
  if (engine.book_loaded && engine.book_on && !test && (analysis || !engine.infinite) &&
      engine.root_moves_only.empty()) {
    Move book_move = 0;
    if (BookMove(p, side, &book_move)) {
      report.BookMove(p, side, book_move, analysis);
      result.best_move = book_move;
      result.depth = 1;
      result.pv_end = 1;
      result.finished = 1;
      result.status = STATUS_BOOK;
      th.pv[0][0] = PvEntry{0, book_move};
      return;
    }
  }

  // A level does not ponder: a ponder search waits for the hit, and then
  // searches as the engine's own, or for its end.
  if (level && engine.infinite) {
    engine.searching = true;
    if (!WaitWhileReading(front_report, [] { return !engine.infinite; })) {
      engine.searching = false;
      result.best_move = legal_moves[0];
      result.pv_end = 1;
      result.status = STATUS_SEARCHED;
      th.pv[0][0] = PvEntry{0, legal_moves[0]};
      return;
    }
  }

  // 5. Per-search state.
  st.nodes = st.qnodes = st.moves_made = st.batches = 0;
  st.poll_count = 0;
  // A level's budget is checked at every poll: often enough to keep to it.
  const uint32_t poll_interval = engine.poll_interval;
  if (level) engine.poll_interval = uint32_t(std::clamp<int64_t>(plan.nodes / 16, 1, std::max(poll_interval, 1u)));
  st.poll_countdown = int32_t(engine.poll_interval ? engine.poll_interval : 1);
  st.max_ply = 0;
  st.tb_hits = 0;
  st.tt_probes = st.tt_hits = 0;
  st.previous_best = 0;
  for (auto& n : st.null_tries_by_type) n = 0;
  for (auto& n : st.null_tries_by_ply) n = 0;
  th.ClearSearchMemory();
  engine.searching = true;
  engine.timed_out = false;
  // A search without a time limit (pondering) becomes the engine's own at a
  // ponder hit; a command or a missed prediction that stops it clears the
  // flag as well, so the flag at the end alone cannot tell the two apart.
  const bool started_unlimited = engine.infinite;
  auto own_search = [&] { return analysis || (!engine.infinite && (!started_unlimited || engine.ponder_hit)); };
  Move line_reply = 0;
  PrepareMoveTime();
  base_time_per_move = engine.time_per_move;
  StartSearchClock(NowMilliseconds());
  const uint32_t start = search_start;
  const int max_iteration = engine.search_type == SEARCH_FIXED_DEPTH ? engine.max_depth + 1 : 32;
  PrepareEvaluation();
  search_progress = SearchProgress{};
  if (level)
    ForgetHelperNodes();
  else
    StartHelpers(side, max_iteration);

  // 6. Iterations.
  Score alpha = -MATE_SCORE, beta = MATE_SCORE;
  Score iteration_score[34] = {};
  Score largest_drop = 0;
  int successes = 0;
  int last_finished = 0;
  Move best_move = 0;
  PvEntry saved[MAX_PLY] = {};
  bool window_active = true;
  // Lines each iteration shows (a test-suite search shows one) and lines it
  // searches (a level's choice may need more).
  const int shown_lines = test ? 1 : std::min(engine.multi_pv, legal);
  const int lines = level ? std::max(shown_lines, std::min(plan.lines, legal)) : shown_lines;
  level_line_count = 0;
  int n = 2;
  auto fill_totals = [&](SearchResult& r) {
    r.nodes = int32_t(st.nodes + HelperNodes());
    r.qnodes = int32_t(st.qnodes);
    // Timed from search_start: after a ponder hit the engine's own search
    // begins at the hit, not when pondering started.
    r.time = int32_t(NowCentiseconds() - search_start);
    r.time_ms = int32_t(NowMilliseconds() - search_start_ms);
    r.tb_hits = int32_t(st.tb_hits);
    r.branching = st.batches ? double(st.moves_made) / double(st.batches) : 0.0;
  };
  while (n < max_iteration) {
    st.iteration = n;
    search_progress.depth = n;
    const NodeResult r = RootFor(side, n * ONE_PLY, alpha, beta);
    if (!engine.searching) break;
    last_finished = n;
    const Score score = r.score;
    const bool failed_low = score <= alpha;
    const bool exact = !failed_low && score < beta;
    const Score white_score = side == WHITE ? score : -score;

    // 6.3 A new best move, and more time when the score drops.
    if (!failed_low) {
      best_move = th.pv[0][0].move;
      st.previous_best = best_move;
      iteration_score[n] = score;
      result.score = white_score;
      if (n >= 5 && !test) {
        const Score drop = iteration_score[n - 1] - score;
        if (drop > largest_drop && drop >= 251) {
          // Only the clock-driven controls have time to give.
          if (!engine.infinite && (engine.search_type == SEARCH_CONVENTIONAL || engine.search_type == SEARCH_INCREMENT))
            ExtendTimeForFailLow(drop, base_time_per_move);
          largest_drop = drop;
        }
      }
    }

    // 6.4 The root line, checked and completed from the table.
    const int pv_end = ValidateRootLine(side, r.pv_end);
    std::copy(th.pv[0], th.pv[0] + MAX_PLY, saved);
    fill_totals(result);
    result.depth = n;
    result.pv_end = pv_end;
    result.status = saved[0].mark == 3 ? STATUS_TABLEBASE : STATUS_SEARCHED;

    // 6.5 Mate. Several lines are reported together below; a table's
    // answer at the root is one line.
    const bool several = lines > 1 && result.status == STATUS_SEARCHED;
    const bool mate = IsMateScore(score);
    if (mate && !several) {
      result.score += side == WHITE ? -1 : 1;
      report.Iteration({OUTPUT_MATE, test, side, n, st.max_ply, MATE_SCORE - (score < 0 ? -score : score), result});
      if (!analysis) {
        result.finished = 1;
        break;
      }
    }

    // 6.6 Test suites: three expected moves in a row from iteration 5 on
    // end the search; the move it ends with is judged below.
    if (test && n >= 3) {
      const int flag = TestListFlag(best_move);
      if (flag == 0) {
        ++successes;
        if (successes >= 3 && n >= 5) {
          if (!mate) report.Iteration({OUTPUT_NORMAL, test, side, n, st.max_ply, 0, result});
          break;
        }
      } else if (!failed_low) {
        successes = 0;
      }
    }

    // 6.7 Aspiration window.
    if (window_active && n >= 4) {
      if (score >= beta) {
        alpha = score;
        beta = MATE_SCORE;
        SearchResult shown = result;
        shown.score = white_score;
        report.Iteration({OUTPUT_FAIL_HIGH, test, side, n, st.max_ply, 0, shown, 1, several ? shown_lines : 1});
        window_active = false;
        continue;
      }
      if (score <= alpha) {
        beta = score;
        alpha = -MATE_SCORE;
        SearchResult shown = result;
        shown.score = white_score;
        report.Iteration({OUTPUT_FAIL_LOW, test, side, n, st.max_ply, 0, shown, 1, several ? shown_lines : 1});
        window_active = false;
        continue;
      }
      alpha = score - 250;
      beta = score + 250;
    }

    // 6.8 Several lines: the others, then the best of all is the
    // iteration's result. A table's answer at the root is one line.
    int found = 1;
    if (several) {
      found = SearchFurtherLines(side, n, lines, exact, score, saved, pv_end);
      const RootLine& top = found_lines[0];
      std::copy(top.pv, top.pv + MAX_PLY, saved);
      best_move = st.previous_best = top.pv[0].move;
      iteration_score[n] = top.score;
      result.score = ShownScore(top.score, side);
      result.pv_end = top.pv_end;
      fill_totals(result);
      if (level && engine.searching) {
        level_line_count = std::min(found, plan.lines);
        std::copy(found_lines, found_lines + level_line_count, level_lines);
      }
    }

    // 6.9 The second move of the line is the move to ponder on, whether or
    // not the line is shown. A ponder search's line starts a ply later: its
    // reply counts only once the search became the engine's own.
    line_reply = result.pv_end >= 2 ? saved[1].move : 0;
    if (own_search()) engine.predicted_move = line_reply;
    if (several) {
      ReportLines(report, test, side, n, std::min(found, shown_lines), shown_lines, result);
      if (!engine.searching) break;
      if (IsMateScore(found_lines[0].score) && !analysis) {
        result.finished = 1;
        break;
      }
    } else if (!mate) {
      report.Iteration({OUTPUT_NORMAL, test, side, n, st.max_ply, 0, result});
    }
    // The tables answered the root: deeper iterations would repeat it.
    if (result.status == STATUS_TABLEBASE && !analysis) {
      result.finished = 1;
      break;
    }

    // 6.10 Out of time, or too little left for another iteration to finish.
    MainIterationDone(n);
    ++n;
    window_active = true;
    if (!engine.infinite && !analysis && !failed_low && engine.search_type != SEARCH_FIXED_DEPTH &&
        !MayStartIteration(NowCentiseconds() - search_start))
      break;
    // A level's budget counts from the end of the first iteration, so that
    // the shallowest search always finishes (a mate in one is always seen).
    if (level) {
      if (st.nodes >= plan.nodes) break;
      level_report.SetBudget(plan.nodes);
    }
  }

  // 6.11 A level chooses among the lines of its last finished iteration and
  // takes a moment over a move it found at once, reading the input.
  if (level) {
    if (level_line_count > 1) {
      LevelCandidate candidates[kMaxMultiPv];
      for (int k = 0; k < level_line_count; ++k) candidates[k] = {level_lines[k].pv[0].move, level_lines[k].score};
      const RootLine& chosen = level_lines[ChooseLevelMove(candidates, level_line_count, plan.spread)];
      if (chosen.pv[0].move != best_move) {
        std::copy(chosen.pv, chosen.pv + MAX_PLY, saved);
        best_move = chosen.pv[0].move;
        result.score = ShownScore(chosen.score, side);
        result.pv_end = chosen.pv_end;
        line_reply = chosen.pv_end >= 2 ? chosen.pv[1].move : 0;
        // The last line shown is the move played.
        std::copy(saved, saved + MAX_PLY, th.pv[0]);
        fill_totals(result);
        report.Iteration({IsMateScore(chosen.score) ? OUTPUT_MATE : OUTPUT_NORMAL, test, side, last_finished,
                          chosen.seldepth, PliesToMate(chosen.score), result});
      }
    }
    const bool stopped_from_outside = !engine.searching && !level_report.Spent();
    if (!test && !stopped_from_outside && !engine.timed_out && !engine.infinite &&
        engine.search_type != SEARCH_FIXED_DEPTH) {
      engine.searching = true;
      const uint32_t delay = LevelDelay(engine.time_per_move);
      WaitWhileReading(front_report, [&] { return NowCentiseconds() - search_start >= delay; });
    }
    engine.poll_interval = poll_interval;
  }

  // The helpers stop with the main thread.
  engine.searching = false;
  JoinHelpers();

  // A helper's deeper finished iteration with a score as good decides the
  // move (one line, neither score a mate nor the tables' answer; a level
  // searches without helpers).
  if (!level && lines == 1 && result.status == STATUS_SEARCHED && best_move && !IsMateScore(result.score)) {
    const FinishedLine* h = DeeperHelperLine(last_finished, side == WHITE ? result.score : -result.score);
    if (h != nullptr) {
      std::copy(h->pv, h->pv + MAX_PLY, saved);
      best_move = h->pv[0].move;
      result.score = side == WHITE ? h->score : -h->score;
      result.pv_end = h->pv_end;
      last_finished = h->depth;
      line_reply = h->pv_end >= 2 ? saved[1].move : 0;
    }
  }

  // 7. The result of the last finished iteration.
  std::copy(saved, saved + MAX_PLY, th.pv[0]);
  if (best_move == 0) best_move = saved[0].move ? saved[0].move : legal_moves[0];
  result.best_move = best_move;
  fill_totals(result);
  result.depth = last_finished;
  if (result.status != STATUS_TABLEBASE) result.status = STATUS_SEARCHED;
  if (n >= max_iteration) result.finished = 1;
  // A test position is solved by the move played, however the search ended.
  if (test) test_solved = test_move_list.SolvedBy(best_move);
  engine.searching = false;
  // A ponder hit after the last finished iteration: that iteration's reply.
  if (own_search()) engine.predicted_move = line_reply;
  if (!analysis) {
    // The main thread alone polls, so its own rate sets the interval.
    if (!engine.analysis_mode && !level) SetPollInterval(st.nodes, uint32_t(result.time));
    report.Finished(result, own_search());
  }
  // After a ponder hit the statistics cover only the time since the hit; the
  // poll interval must come from the whole search's rate.
  if (!analysis && !level && search_start != start) SetPollInterval(st.nodes, NowCentiseconds() - start);
}

// Endgame tablebases in the engine: start-up and cache, the distance-to-mate
// probe with its conversion to search scores, the tablebase line, the root
// check, the swindle filter, the Syzygy probes, and the two search hooks.
// Distance-to-mate tables answer first where they cover a position.
#include "tablebase.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../base/files.h"
#include "../base/output.h"
#include "../tablebase/dtm_kit.h"
#include "../tablebase/syzygy_kit.h"
#include "attacks.h"
#include "engine.h"
#include "makemove.h"
#include "movegen.h"
#include "search_thread.h"
#include "tt.h"

namespace {

std::vector<std::string> SplitDirectories(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t colon = text.find(':', start);
    const size_t end = colon == std::string::npos ? text.size() : colon;
    if (end > start) out.push_back(text.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

// The kits number squares from a1; this board from a8.
constexpr int KitSquare(int sq) { return sq ^ 56; }
// A bit set in the kits' numbering: the rows of the board reversed.
inline uint64_t KitSet(Bitboard b) { return __builtin_bswap64(b); }

// The en passant target of the side to move at `ply` when one of its pawns
// can capture there, else -1.
int EnPassantCaptureSquare(const Position& p, Color side, int ply) {
  const int state = p.ep_state[ply];
  int target;
  if (side == WHITE) {
    if (!(state & 0x0F)) return -1;
    target = 16 + (state & 7);
  } else {
    if (!(state & 0xF0)) return -1;
    target = 40 + ((state >> 4) & 7);
  }
  return (pawn_captures[Opponent(side)][target] & p.piece_bb[PAWN][side]) ? target : -1;
}

syzygy_kit::Board KitBoard(const Position& p, Color side, int ply) {
  syzygy_kit::Board b;
  b.white = KitSet(p.men_bb[WHITE]);
  b.black = KitSet(p.men_bb[BLACK]);
  auto both = [&](PieceType t) { return KitSet(p.piece_bb[t][WHITE] | p.piece_bb[t][BLACK]); };
  b.kings = both(KING);
  b.queens = both(QUEEN);
  b.rooks = both(ROOK);
  b.bishops = both(BISHOP);
  b.knights = both(KNIGHT);
  b.pawns = both(PAWN);
  b.rule50 = p.fifty[ply];
  const int ep = EnPassantCaptureSquare(p, side, ply);
  b.ep = ep < 0 ? 0u : unsigned(KitSquare(ep));
  b.white_to_move = side == WHITE;
  return b;
}

// The most men of a position the Syzygy tables are asked about.
int SyzygyMen() { return std::min(engine.tb_syzygy_men, engine.syzygy_probe_limit); }

// Converts a probe's score to distances from the root, for a node at `ply`.
Score FromRoot(Score score, int ply) {
  if (!IsMateScore(score)) return score;
  return score > 0 ? score + 1 - ply : score + ply;
}

// The root move matching a Syzygy root move, or 0.
Move MatchRootMove(const Move* list, int count, const syzygy_kit::RootMove& r) {
  for (int i = 0; i < count; ++i) {
    const Move m = list[i];
    const bool promotion = TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE;
    if (FromSq(m) == KitSquare(r.from) && ToSq(m) == KitSquare(r.to) &&
        (promotion ? int(PieceOf(m)) == r.promotes : r.promotes == 0))
      return m;
  }
  return 0;
}

const syzygy_kit::RootMove* FindRootResult(const syzygy_kit::RootMove* moves, int n, Move m) {
  for (int i = 0; i < n; ++i) {
    const bool promotion = TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE;
    if (FromSq(m) == KitSquare(moves[i].from) && ToSq(m) == KitSquare(moves[i].to) &&
        (promotion ? int(PieceOf(m)) == moves[i].promotes : moves[i].promotes == 0))
      return &moves[i];
  }
  return nullptr;
}

// Swindle mode at a Syzygy draw: among the moves that hold the draw, a
// fifty-move-drawn win comes first (the one the opponent must defend
// longest); otherwise every drawing move stays and the search chooses.
void SyzygySwindleFilter(Move* list, int* count, const syzygy_kit::RootMove* moves, int n) {
  int best_wdl = syzygy_kit::kFailed, best_dtz = -1;
  Move best = 0;
  for (int i = 0; i < *count; ++i) {
    const syzygy_kit::RootMove* r = FindRootResult(moves, n, list[i]);
    if (!r || r->wdl < syzygy_kit::kBlessedLoss || r->wdl > syzygy_kit::kCursedWin) continue;
    const int dtz = r->dtz < 0 ? -r->dtz : r->dtz;
    if (r->wdl > best_wdl || (r->wdl == best_wdl && dtz > best_dtz)) {
      best_wdl = r->wdl;
      best_dtz = dtz;
      best = list[i];
    }
  }
  if (!best) {
    Print("\nERROR- the tablebase returned a false hit");
    Print("\n       indicating that the position was a draw.");
    return;
  }
  if (best_wdl == syzygy_kit::kCursedWin) {
    list[0] = best;
    *count = 1;
    return;
  }
  // Keep the moves of the best class; illegal moves stay for the root's
  // legality filter.
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    const syzygy_kit::RootMove* r = FindRootResult(moves, n, list[i]);
    if (!r || r->wdl == best_wdl) list[kept++] = list[i];
  }
  *count = kept;
}

bool ProbeSyzygyRoot(Color side, Move* list, int* count, Score* score, int* pv_end) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  if (p.castle_rights[0]) return false;
  static syzygy_kit::RootMove moves[syzygy_kit::kMaxRootMoves];
  syzygy_kit::RootMove best;
  int n = 0;
  if (!syzygy_kit::ProbeRoot(KitBoard(p, side, 0), &best, moves, &n)) return false;
  best.wdl = CountFiftyMoveRule(best.wdl);
  for (int i = 0; i < n; ++i) moves[i].wdl = CountFiftyMoveRule(moves[i].wdl);
  if (engine.swindle && best.wdl >= syzygy_kit::kBlessedLoss && best.wdl <= syzygy_kit::kCursedWin) {
    engine.tb_probes_allowed = false;
    SyzygySwindleFilter(list, count, moves, n);
    return false;
  }
  const Move m = MatchRootMove(list, *count, best);
  if (!m) return false;
  th.pv[0][0] = PvEntry{3, m};
  *score = WdlScore(best.wdl, side, 0);
  *pv_end = 1;
  return true;
}

}  // namespace

void TBStartup(const char* directories) {
  engine.tb_max_men = engine.tb_dtm_men = engine.tb_syzygy_men = 0;
  engine.tb_enabled = false;
  if (!directories || !*directories) return;
  const std::string path = directories;
  const std::vector<std::string> dirs = SplitDirectories(path);
  const bool valid = !dirs.empty() &&
                     std::all_of(dirs.begin(), dirs.end(), [](const std::string& d) { return IsDirectory(d.c_str()); });
  if (!valid) {
    Print("\nERROR(1)- The path to the endgame tablebases is invalid.");
    Print("\n  Path supplied: \"%s\"", directories);
    Print("\n  Tablebases will NOT be used.\n");
    return;
  }
  Print("\nEndgame table base directory: \"%s\"\n", directories);
  std::vector<std::string> dtm_dirs, syzygy_dirs;
  for (const std::string& d : dirs) {
    if (dtm_kit::HoldsTables(d)) dtm_dirs.push_back(d);
    if (syzygy_kit::HoldsTables(d)) syzygy_dirs.push_back(d);
  }
  const dtm_kit::InitResult dtm = dtm_kit::Initialise(dtm_dirs);
  for (const dtm_kit::RejectedFile& bad : dtm.rejected) {
    Print("\nERROR- The tablebase file \"%s\" %s.", bad.path.c_str(), bad.reason.c_str());
    Print("\n       It will NOT be used.\n");
  }
  engine.tb_dtm_men = dtm.max_men;
  const syzygy_kit::InitResult syzygy = syzygy_kit::Initialise(syzygy_dirs);
  for (const syzygy_kit::LeftOut& f : syzygy.left_out)
    Print("%s tablebase file %s left out.\n", f.problem, f.path.c_str());
  engine.tb_syzygy_men = syzygy.largest;
  engine.tb_max_men = std::max(engine.tb_dtm_men, engine.tb_syzygy_men);
  if (engine.tb_max_men == 0) {
    Print("\nNo endgame tablebases found.");
    return;
  }
  Print("%d piece tablebases found", engine.tb_max_men);
  if (engine.tb_dtm_men && engine.tb_syzygy_men)
    Print(" (distance to mate: %d men, Syzygy: %d men)", engine.tb_dtm_men, engine.tb_syzygy_men);
  else if (engine.tb_dtm_men)
    Print(" (distance to mate)");
  else
    Print(" (Syzygy)");
  if (dtm.bytes > 0)
    Print("\n%d KB of RAM used for TB indices and decompression tables.", int((dtm.bytes + 1023) / 1024));
  SetupTBCache();
  Print("\n");
}

void SetupTBCache() {
  if (engine.tb_max_men == 0) {
    Print("\nNo endgame tablebases found.");
    return;
  }
  engine.tb_enabled = false;
  // Only the distance-to-mate library reads through a block cache.
  const bool ok = engine.tb_dtm_men == 0 || dtm_kit::SetCache(engine.tb_cache_size);
  const int kb = int((uint64_t(engine.tb_cache_size) + 1023) / 1024);
  if (ok) {
    Print("\nThe size of the EGTB cache is %d kilobytes.", kb);
    engine.tb_enabled = true;
  } else {
    Print("\nERROR- Unable to allocate the requested %d KB of memory", kb);
    Print("\n       for the EGTB cache.");
    Print("\n       Disabling the endgame tablebases.");
    engine.tb_cache_size = 0;
  }
}

void ShutdownTablebases() {
  dtm_kit::Shutdown();
  syzygy_kit::Shutdown();
  engine.tb_max_men = engine.tb_dtm_men = engine.tb_syzygy_men = 0;
  engine.tb_enabled = false;
}

void SetTablebasePath(const char* directories) {
  ShutdownTablebases();
  TBStartup(directories);
}

bool ProbeTB(Color side, int ply, Score* score, int* length) {
  SearchThread& th = ThisThread();
  const Position& p = th.pos;
  // 1. Bare kings.
  if (p.men_count == 2) {
    *score = 0;
    *length = 31;
    return true;
  }
  if (p.castle_rights[ply]) return false;  // the tables know no castling
  // 2. Square lists per colour and kind.
  dtm_kit::MenLists men[2];
  int counts[2][dtm_kit::kKinds] = {};
  for (int sq = 0; sq < 64; ++sq) {
    const uint32_t code = p.board[sq];
    if (code == EMPTY) continue;
    const int type = int(code & 7), colour = int(code >> 3);
    dtm_kit::MenLists& m = men[colour];
    if (m.count[type] >= dtm_kit::kMaxOfKind) InternalError(9, __FILE__, __LINE__);
    m.square[type][m.count[type]++] = KitSquare(sq);
    ++counts[colour][type];
  }
  // 3. The table, perhaps stored for the colours exchanged.
  const int table = dtm_kit::FindTable(counts);
  if (table == 0) return false;
  int mover = side;
  if (table < 0) {
    std::swap(men[0], men[1]);
    mover = 1 - mover;
  }
  // 4. En passant.
  const int ep_sq = EnPassantCaptureSquare(p, side, ply);
  const int ep = ep_sq < 0 ? dtm_kit::kNoSquare : KitSquare(ep_sq);
  // 5. The value.
  const int v = dtm_kit::Value(table, mover, dtm_kit::MakeIndex(table, mover, men, ep));
  if (v == dtm_kit::kNoResult) {
    const std::string damaged = dtm_kit::TakeReadFailure();
    if (!damaged.empty()) {
      Print("\nERROR- Part of the tablebase file \"%s\" cannot be read.", damaged.c_str());
      Print("\n       The positions it holds are searched instead.\n");
    }
    return false;
  }
  // 6. Score and length.
  if (v > 0) {
    *length = 65534 - 2 * v;
    *score = MATE_SCORE - *length;
  } else if (v < 0) {
    *length = 65532 + 2 * v;
    *score = *length - MATE_SCORE;
  } else {
    *score = 0;
    *length = 31;
  }
  return true;
}

Move TBLine(Color side, int ply, int length, int* pv_end, int list_index) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  const int end = std::min(ply + length, kMaxSearchPly);
  Move made[MAX_PLY];
  Move first = 0;
  Color c = side;
  int k = ply;
  for (; k < end; ++k) {
    Move* list = th.move_stack + list_index;
    const int n = GenerateLegal(p, c, k, list);
    // Each move's result from the mover's view; the best is the fastest
    // mate, the longest defence or a move that keeps the draw.
    Score best = -MATE_SCORE - 1;
    Move best_move = 0;
    for (int i = 0; i < n; ++i) {
      Make(p, k, list[i]);
      Score s;
      int len;
      if (ProbeTB(Opponent(c), k + 1, &s, &len) && -s > best) {
        best = -s;
        best_move = list[i];
      }
      Unmake(p, k, list[i]);
    }
    if (!best_move) break;
    th.pv[ply][k] = PvEntry{4, best_move};
    if (!first) first = best_move;
    Make(p, k, best_move);
    made[k] = best_move;
    c = Opponent(c);
  }
  *pv_end = k;
  for (int j = k - 1; j >= ply; --j) Unmake(p, j, made[j]);
  return first;
}

bool RootTBCheck(Color side, Score root_score, const Move* list, int count) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  Score best = -MATE_SCORE - 1;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    Make(p, 0, list[i]);
    if (InCheck(p, side)) {
      Unmake(p, 0, list[i]);
      continue;
    }
    Score s;
    int len;
    const bool ok = ProbeTB(Opponent(side), 1, &s, &len);
    Unmake(p, 0, list[i]);
    if (!ok) return true;  // a move the tables cannot judge: let the search decide
    any = true;
    best = std::max(best, Score(-s));
  }
  if (!any) return false;
  if (root_score == 0) return best != 0;
  return best != root_score + (root_score > 0 ? 2 : 0);
}

void SwindleFilter(Color side, Move* list, int* count) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  // Each move's result for the root side; failed probes are unknown.
  Score result[kMaxMoves];
  bool known[kMaxMoves];
  bool holds = false;
  const int n = std::min(*count, kMaxMoves);
  for (int i = 0; i < n; ++i) {
    known[i] = false;
    Make(p, 0, list[i]);
    if (!InCheck(p, side)) {
      Score s;
      int len;
      known[i] = ProbeTB(Opponent(side), 1, &s, &len);
      result[i] = -s;
      if (known[i] && result[i] >= 0) holds = true;
    }
    Unmake(p, 0, list[i]);
  }
  // The tables give a draw no distance: every move that holds the draw
  // stays, and the search picks the one with the best chances.
  if (engine.swindle && !holds) {
    Print("\nERROR- the tablebase returned a false hit");
    Print("\n       indicating that the position was a draw.");
  }
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (!known[i] || result[i] >= 0) list[kept++] = list[i];
  *count = kept;
}

int CountFiftyMoveRule(int wdl) {
  if (engine.syzygy_50_move_rule) return wdl;
  if (wdl == syzygy_kit::kCursedWin) return syzygy_kit::kWin;
  if (wdl == syzygy_kit::kBlessedLoss) return syzygy_kit::kLoss;
  return wdl;
}

int ProbeWdl(Color side, int ply) {
  SearchThread& th = ThisThread();
  const Position& p = th.pos;
  if (p.men_count == 2) return syzygy_kit::kDraw;
  if (p.castle_rights[ply]) return syzygy_kit::kFailed;
  return CountFiftyMoveRule(syzygy_kit::ProbeWdl(KitBoard(p, side, ply)));
}

int RootTablebaseResult(Color side) {
  if (!engine.tb_enabled) return syzygy_kit::kFailed;
  const int men = ThisThread().pos.men_count;
  Score s;
  int length;
  if (men <= engine.tb_dtm_men && ProbeTB(side, 0, &s, &length))
    return s > 0 ? syzygy_kit::kWin : s < 0 ? syzygy_kit::kLoss : syzygy_kit::kDraw;
  if (men <= SyzygyMen()) return ProbeWdl(side, 0);
  return syzygy_kit::kFailed;
}

Score WdlScore(int wdl, Color side, int ply) {
  switch (wdl) {
    case syzygy_kit::kWin: return kTablebaseWin - ply;
    case syzygy_kit::kLoss: return ply - kTablebaseWin;
    case syzygy_kit::kCursedWin: return DrawValue(side) + kFiftyMoveDrawMargin;
    case syzygy_kit::kBlessedLoss: return DrawValue(side) - kFiftyMoveDrawMargin;
    default: return DrawValue(side);
  }
}

bool ProbeTablebaseNode(Color side, int ply, int depth, Score beta, bool store_threat, int list_index,
                        Score* score, int* pv_end) {
  SearchThread& th = ThisThread();
  const Position& p = th.pos;
  TranspositionTable& tt = *engine.tt;
  ++th.state.tb_probes;
  Score s;
  int length;
  if (p.men_count <= engine.tb_dtm_men && depth > (kDtmProbeDepth - 1) * ONE_PLY && ProbeTB(side, ply, &s, &length)) {
    s = FromRoot(s, ply);
    if (s >= beta) {
      *score = s;
      *pv_end = std::min(length + ply, kMaxSearchPly);
      ++th.state.tb_hits;
      return true;
    }
    // Without a line the row of this ply holds nothing beyond the node.
    int end = ply;
    Move line_move = 0;
    if (ply < th.state.iteration / 2 && length != 0) {
      line_move = TBLine(side, ply, length, &end, list_index);
      if (!line_move) end = ply;
    }
    if (s == 0) s = DrawValue(side);
    tt.Store(th.key, side, s, ply, kTablebaseDraft, EXACT, line_move, store_threat);
    *score = s;
    *pv_end = end;
    ++th.state.tb_hits;
    return true;
  }
  if (p.men_count <= SyzygyMen() && depth > (engine.syzygy_probe_depth - 1) * ONE_PLY) {
    const int wdl = ProbeWdl(side, ply);
    if (wdl == syzygy_kit::kFailed) return false;
    ++th.state.tb_hits;
    s = WdlScore(wdl, side, ply);
    *score = s;
    *pv_end = ply;
    if (s < beta) tt.Store(th.key, side, s, ply, kTablebaseDraft, EXACT, 0, store_threat);
    return true;
  }
  return false;
}

bool ProbeTablebaseRoot(Color side, Move* list, int* count, Score* score, int* pv_end) {
  engine.tb_probes_allowed = true;
  SearchThread& th = ThisThread();
  const Position& p = th.pos;
  if (!engine.tb_enabled || p.men_count > engine.tb_max_men) return false;
  Score s;
  int length;
  if (p.men_count <= engine.tb_dtm_men && ProbeTB(side, 0, &s, &length)) {
    // 1. The children must agree with the root.
    if (RootTBCheck(side, s, list, *count)) {
      engine.tb_probes_allowed = false;
      return false;
    }
    // 2. Swindle mode at a draw: the search chooses among the drawing moves.
    if (s == 0 && engine.swindle) {
      engine.tb_probes_allowed = false;
      SwindleFilter(side, list, count);
      return false;
    }
    // 3. The tablebase line answers the root.
    int end = 0;
    const Move first = TBLine(side, 0, length, &end, *count);
    if (!first) return false;
    th.pv[0][0].mark = 3;  // reported as a tablebase move
    *score = s == 0 ? DrawValue(side) : FromRoot(s, 0);
    *pv_end = end;
    return true;
  }
  if (p.men_count <= SyzygyMen()) return ProbeSyzygyRoot(side, list, count, score, pv_end);
  return false;
}

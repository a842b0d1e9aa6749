// The main alpha-beta search below the root: the node procedure with its
// draws, table cutoffs, recognizers, null move with threat detection,
// internal iterative deepening, the staged move loop with late-move
// reductions, the check extension and the re-searches.
#include "attacks.h"
#include "eval.h"
#include "eval_internal.h"
#include "makemove.h"
#include "ordering.h"
#include "search_internal.h"
#include "tablebase.h"

void VerifyKeys(int ply) {
  const SearchThread& th = ThisThread();
  const Position& p = th.pos;
  if (PositionKey(p, ply) != th.key ||
      ComputePawnKey(p.board) != th.pawn_key) {
    Print("\nERROR- incremental keys differ from the computed keys at ply %d", ply);
    InternalError(6, __FILE__, __LINE__);
  }
}

bool IsAdvancedPassedPawnMove(const Position& p, Move m) {
  const MoveType type = TypeOf(m);
  if (type == PROMOTION || type == PCAPTURE || PieceOf(m) != PAWN) return false;
  const Color c = ColorOf(m);
  const int to = ToSq(m);
  const int rank = c == WHITE ? RankOf(to) : 9 - RankOf(to);
  if (rank < 6) return false;
  const Bitboard own = p.piece_bb[PAWN][c], enemy = p.piece_bb[PAWN][Opponent(c)];
  return c == WHITE ? IsPassedPawn<WHITE>(own, enemy, to) : IsPassedPawn<BLACK>(own, enemy, to);
}

namespace {

// Static evaluation from the side to move's point of view.
template <Color C>
inline Score EvaluateFor(int ply) {
  const Score e = Evaluate(C, ply);
  return C == WHITE ? e : -e;
}

}  // namespace

template <Color C>
NodeResult Search(int ply, int depth, Score alpha, Score beta, bool in_check, int node_type,
                  bool null_allowed, int list_index) {
  constexpr Color O = Opponent(C);
  SearchThread& th = ThisThread();
  SearchState& st = th.state;
  Position& p = th.pos;
  TranspositionTable& tt = *engine.tt;

  // 1. Clear this ply's threat and current move, count the node, poll.
  st.threat[ply] = 0;
  st.current[ply] = 0;
  ++st.nodes;
  if (ply > st.max_ply) st.max_ply = ply;
  if (PollDue(th)) return {0, 0};
  if constexpr (kChecks) VerifyKeys(ply);

  // 2. Repetition: the position occurred before on this line.
  if (th.rep.Count(C, th.key) >= 2) return {DrawValue(C), ply};

  // 3. Fifty-move rule.
  if (p.fifty[ply] >= 100) return {DrawValue(C), ply};

  // 4. Maximum ply.
  if (ply >= kMaxSearchPly) return {EvaluateFor<C>(kMaxSearchPly), kMaxSearchPly};

  // 5. Transposition table.
  Score tt_score = 0;
  int tt_bound = 0, tt_draft = 0;
  Move tt_move = 0;
  bool mate_threat = false;
  int probe = tt.Probe(th.key, C, ply, depth, &tt_score, &tt_bound, &tt_move, &tt_draft, &mate_threat);
  CountProbe(st, probe);
  if (probe == 1) {
    if (tt_bound == EXACT) {
      const int end = (node_type == 0 && tt_move) ? CompletePVFromTable(C, ply, tt_move) : ply;
      return {tt_score, end};
    }
    if (tt_bound == LOWER && tt_score >= beta && node_type != 0) return {tt_score, ply};
    if (tt_bound == UPPER) {
      if (tt_score <= alpha && node_type != 0) return {tt_score, ply};
      probe = 0;  // an upper bound that does not cut counts as no hit
      mate_threat = false;
    }
  } else {
    mate_threat = false;  // only a usable hit carries the threat bit
  }
  // The table move is searched first (after the null move and internal
  // deepening, if any): its child's buckets start loading now.
  if (probe && tt_move) PrefetchBuckets(th, GuessKeyAfterT<C>(p, ply, th.key, tt_move));

  // 6. Endgame recognizers.
  if (p.men_count <= 5) {
    if (RecognizerFn fn = engine.recognizers.Lookup(p.present[WHITE], p.present[BLACK])) {
      const RecognizerResult r = fn(p, C);
      if (r.valid) {
        const Score s = C == WHITE ? r.score : -r.score;
        if (r.bound == EXACT) return {s, ply};
        if (r.bound == LOWER && s >= beta) return {s, ply};
        if (r.bound == UPPER && s <= alpha) return {s, ply};
      }
    }
  }

  // 7. Endgame tablebases: few men first, so that the middlegame pays one
  // comparison (tb_max_men is 0 without tables). Only the main thread
  // probes: the tables' caches are its own, and the helpers find its
  // results in the shared table.
  if (p.men_count <= engine.tb_max_men &&
      depth > (std::min(kDtmProbeDepth, engine.syzygy_probe_depth) - 1) * ONE_PLY && engine.tb_enabled &&
      th.IsMain() && engine.tb_probes_allowed && (ply < 3 || IsCaptureOrPromotion(st.current[ply - 1]))) {
    Score tb_score;
    int tb_end;
    if (ProbeTablebaseNode(C, ply, depth, beta, null_allowed && mate_threat, list_index, &tb_score, &tb_end))
      return {tb_score, tb_end};
  }

  // 8. Null move.
  bool threat_flag = false;
  if (null_allowed && !in_check && node_type != 0 && p.pawn_count + 2 != p.men_count &&
      p.present[WHITE] && p.present[BLACK] && ply >= 3) {
    const int prev_reduction = st.reduction[ply - 1];
    const int R = (prev_reduction == 0 && depth >= 6 * ONE_PLY) ? 3 * ONE_PLY : 2 * ONE_PLY;
    const bool table_says_no = (probe == 1 || probe == 2) && tt_draft >= depth - R &&
                               (tt_bound == UPPER || tt_bound == EXACT) && tt_score < beta;
    if (!table_says_no) {
      ++st.null_tries_by_type[node_type + 1];
      ++st.null_tries_by_ply[ply];
      MakeNull(p, ply);
      // The pass is not a reduced move; without this its subtree would read
      // the reduction an earlier move at this ply left behind.
      st.reduction[ply] = 0;
      const HashKey ep_key = EnPassantKey(p.ep_state[ply]);
      th.key ^= ep_key;
      const int d = depth - R - ONE_PLY;
      NodeResult child;
      if (depth - R <= ONE_PLY)
        child = Quiesce<O>(ply + 1, d, 0, false, 2, -beta, -beta + 1, list_index);
      else
        child = Search<O>(ply + 1, d, -beta, -beta + 1, false, -node_type, false, list_index);
      th.key ^= ep_key;
      const Score null_score = -child.score;
      if (!Running(th)) return {0, 0};
      if (null_score >= beta) return {null_score, child.pv_end};

      // Threat detection: what the opponent does with a free move.
      const Move reply = st.current[ply + 1];
      if (null_score + 2000 <= alpha && reply) {
        st.threat[ply] = reply;
        const Move t2 = st.threat[ply - 2];
        if (t2) {
          const Move before = st.current[ply - 2];
          if (ToSq(t2) == FromSq(before))
            threat_flag = ToSq(reply) == ToSq(before);  // the threatened piece moved away
          else
            threat_flag = ToSq(reply) == ToSq(t2);
        }
      }
      // Undo the reduction of the move that led here when the reply shows
      // that move created a threat (or a mate).
      const Move threat = st.threat[ply];
      if (prev_reduction > 0 && null_score + 5375 <= alpha &&
          (null_score < -MATE_BAND || (threat && FromSq(threat) == ToSq(st.current[ply - 1]))))
        depth += prev_reduction;
      if (null_score == ply - (MATE_SCORE - 2)) mate_threat = true;
    }
  }

  // 9. Internal iterative deepening on nodes of the root's window.
  if (probe == 0 && alpha == st.root_alpha && beta == st.root_beta && depth > 2 * ONE_PLY) {
    Search<C>(ply, depth - 2 * ONE_PLY, alpha, beta, in_check, 0, null_allowed, list_index);
    if (!Running(th)) return {0, 0};
  }

  // 10. Move loop.
  const bool store_threat = null_allowed && mate_threat;
  Score best = alpha;
  Move best_move = 0;
  int pv_end = ply;
  int legal = 0;
  MovePicker picker(C, ply, node_type, in_check, probe, tt_move, list_index);
  MoveBatch batch;
  while (picker.Next(batch)) {
    const int stage = batch.stage;
    const bool skip_tried = stage != kStageHashMove && stage != kStageMateKillers && stage != kStageKillers;
    bool endgame_exempt = false;
    for (int i = batch.first; i < batch.last; ++i) {
      const Move m = th.move_stack[i];
      // 10.1 Hash move and killers are not searched twice.
      if (skip_tried && picker.Tried(m)) continue;
      PrefetchNextSibling<C>(th, p, ply, th.move_stack, i, batch.last);
      // 10.2 Make; drop moves that leave the king attacked.
      const ChildKeys child_keys = PrefetchBeforeMakeT<C>(th, p, ply, m);
      MakeMove<C>(p, ply, m);
      if (stage != kStageEvasions && InCheckT<C>(p)) {
        UnmakeMove<C>(p, ply, m);
        continue;
      }
      // 10.3 Record, count, keys, repetition table.
      st.current[ply] = m;
      ++st.moves_made;
      ++legal;
      const SavedKeys saved = ApplyGuessedMoveKeys(th, p, ply, child_keys);
      if (th.key != child_keys.guess) PrefetchBuckets(th, th.key);
      th.rep.Add(O, th.key);
      // 10.4
      const bool gives_check = InCheckT<O>(p);
      // 10.5 Reduction exemptions.
      if (!endgame_exempt && (TypeOf(m) == CAPTURE || TypeOf(m) == PCAPTURE) && CapturedOf(m) != PAWN &&
          p.pawn_count + 2 == p.men_count)
        endgame_exempt = true;
      const bool exempt = (stage == kStageEvasions && batch.extension_base != 0) || gives_check ||
                          mate_threat || threat_flag || endgame_exempt || IsAdvancedPassedPawnMove(p, m);
      // 10.6 Late-move reduction.
      int r = 0;
      if (!exempt && legal > 4 && node_type != 0 && stage != kStageGoodCaptures &&
          stage != kStageQueenPromotions)
        r = (depth >= 6 * ONE_PLY && st.reduction[ply - 1] == 0) ? 2 * ONE_PLY : ONE_PLY;
      st.reduction[ply] = r;
      // 10.7 Child depth.
      int d;
      if (r > 0)
        d = depth - ONE_PLY - r;
      else if (gives_check && (legal <= 4 || node_type == 0))
        d = depth;
      else
        d = depth - ONE_PLY;
      const int child_index = picker.top();
      auto child = [&](int child_depth, Score a, Score b, int type) {
        if (child_depth <= 0) return Quiesce<O>(ply + 1, child_depth, 0, gives_check, 2, a, b, child_index);
        return Search<O>(ply + 1, child_depth, a, b, gives_check, type, true, child_index);
      };
      // 10.8 Windows.
      NodeResult res;
      Score score;
      bool full_window;
      if (legal == 1 && node_type == 0) {
        res = child(d, -beta, -alpha, 0);
        score = -res.score;
        full_window = true;
      } else {
        res = child(d, -best - 1, -best, node_type == 0 ? 1 : -node_type);
        score = -res.score;
        full_window = false;
      }
      // 10.9 Re-searches.
      if (!full_window && Running(th) && score > best) {
        if (r > 0) {
          st.reduction[ply] = 0;
          r = 0;
          d = depth - ONE_PLY;
          res = child(d, -best - 1, -best, node_type == 0 ? 1 : -node_type);
          score = -res.score;
        }
        if (Running(th) && score > best && score < beta) {
          res = child(d, -beta, -best, 0);
          score = -res.score;
        }
      }
      // 10.10 Unmake and restore.
      th.rep.Remove(O, th.key);
      UnmakeMove<C>(p, ply, m);
      RestoreKeys(th, saved);
      if (!Running(th)) return {0, 0};
      // 10.11 Cutoff or a new best move.
      if (score > best) {
        if (score >= beta) {
          if (!IsCaptureOrPromotion(m) || score < -MATE_BAND) {
            UpdateKillers(ply, m, score < -MATE_BAND);
            UpdateHistory(C, depth, m);
          }
          tt.Store(th.key, C, score, ply, depth, LOWER, m, store_threat);
          return {score, res.pv_end};
        }
        best = score;
        best_move = m;
        pv_end = res.pv_end;
        SetPvRow(th, ply, m, pv_end);
      }
    }
  }

  // 11. After the last batch.
  if (legal == 0) {
    const Score s = in_check ? ply - MATE_SCORE : DrawValue(C);
    tt.Store(th.key, C, s, ply, depth, EXACT, 0, store_threat);
    return {s, ply};
  }
  if (best > alpha) {
    if (!IsCaptureOrPromotion(best_move) || best < -MATE_BAND) {
      UpdateKillers(ply, best_move, best < -MATE_BAND);
      UpdateHistory(C, depth, best_move);
    }
    tt.Store(th.key, C, best, ply, depth, EXACT, best_move, store_threat);
    return {best, pv_end};
  }
  tt.Store(th.key, C, alpha, ply, depth, UPPER, 0, store_threat);
  return {alpha, ply};
}

template NodeResult Search<WHITE>(int, int, Score, Score, bool, int, bool, int);
template NodeResult Search<BLACK>(int, int, Score, Score, bool, int, bool, int);

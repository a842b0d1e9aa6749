// The quiescence search: stand pat on the static evaluation, then queen
// promotions, captures, advanced pawn pushes and (in the first plies) quiet
// checks by pieces, ordered by SEE; all evasions when in check.
#include "attacks.h"
#include "eval.h"
#include "makemove.h"
#include "movegen.h"
#include "ordering.h"
#include "search_internal.h"
#include "see.h"

template <Color C>
NodeResult Quiesce(int ply, int depth, int q, bool in_check, int check_limit, Score alpha, Score beta,
                   int list_index) {
  constexpr Color O = Opponent(C);
  SearchThread& th = ThisThread();
  SearchState& st = th.state;
  Position& p = th.pos;
  TranspositionTable& tt = *engine.tt;

  // 1. Clear the current move, count the node, poll.
  st.current[ply] = 0;
  ++st.nodes;
  ++st.qnodes;
  if (ply > st.max_ply) st.max_ply = ply;
  if (PollDue(th)) return {0, 0};
  if constexpr (kChecks) VerifyKeys(ply);

  // 2. Repetition.
  if (th.rep.Count(C, th.key) >= 2) return {DrawValue(C), ply};

  // 3. Mate bound: nothing here can score better than being mated now.
  if (beta <= ply - MATE_SCORE) return {ply - MATE_SCORE, ply};

  // 4. Maximum ply.
  if (ply >= kMaxSearchPly) {
    const Score e = Evaluate(C, kMaxSearchPly);
    return {C == WHITE ? e : -e, kMaxSearchPly};
  }

  // 5. Transposition table.
  Score tt_score = 0;
  int tt_bound = 0, tt_draft = 0;
  Move tt_move = 0;
  bool tt_threat = false;
  int probe = tt.Probe(th.key, C, ply, depth, &tt_score, &tt_bound, &tt_move, &tt_draft, &tt_threat);
  CountProbe(st, probe);
  if (probe == 1) {
    if (tt_bound == EXACT) return {tt_score, tt_move ? CompletePVFromTable(C, ply, tt_move) : ply};
    if (tt_bound == LOWER && tt_score >= beta) return {tt_score, ply};
    if (tt_bound == UPPER) {
      if (tt_score <= alpha) return {tt_score, ply};
      probe = 0;
    }
  }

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

  // 7. Front moves: the table move and the mate killers.
  Move* const list = th.move_stack + list_index;
  int front = 0;
  auto add_front = [&](Move m) {
    if (m == 0 || !IsPseudoLegal(p, ply, m)) return;
    for (int i = 0; i < front; ++i)
      if (list[i] == m) return;
    list[front++] = m;
  };
  if (probe != 0 && ((tt_bound == EXACT && tt_score < MATE_SCORE && tt_score > -MATE_SCORE) || tt_bound == LOWER))
    add_front(tt_move);
  for (const KillerSlot& k : th.killers[ply])
    if (k.mate) add_front(k.move);
  // The first front move is searched after the stand-pat evaluation: its
  // child's buckets load meanwhile.
  if (front) PrefetchBuckets(th, GuessKeyAfterT<C>(p, ply, th.key, list[0]));

  // 8. In-check status: beyond the check limit a check counts only when the
  // same side was in check two quiescence plies earlier.
  if (in_check && q > check_limit) in_check = st.q_in_check[q - 2] != 0;
  st.q_in_check[q] = in_check ? 1 : 0;

  // 9. Stand pat, or in check the evasions.
  const Score entry_alpha = alpha;
  Score best = alpha;
  Score stand_pat = 0;
  int count = front;
  int child_limit = check_limit;
  if (!in_check) {
    if (alpha > MATE_BAND) {
      stand_pat = alpha;
    } else {
      const Score e = Evaluate(C, ply);
      stand_pat = C == WHITE ? e : -e;
    }
    if (stand_pat > alpha) {
      alpha = best = stand_pat;
      if (stand_pat >= beta) return {stand_pat, ply};
    }
  } else {
    const EvasionResult ev = GenerateEvasions<C>(p, ply, list + front);
    count = front + ev.count;
    if (count == 1) child_limit += 2;  // a forced reply: look for checks deeper
  }
  bool generated_all = in_check;
  SeeOrder order;
  if (in_check) order.Start(p, C, list_index + front, list_index + count);

  // 10. Move loop: the front moves, then the generated ones by SEE.
  ++st.batches;
  Move best_move = 0;
  int pv_end = ply;
  int legal = 0;
  for (int i = 0;; ++i) {
    // 10.1 Out of check the moves are generated once the front moves are
    // done: a front move that cuts off spares the generation and the
    // exchanges (the position is the same before and after it).
    if (i == front && !generated_all) {
      Move* out = list + front;
      out += GenerateQueenPromotionCaptures<C>(p, ply, out);
      out += GenerateQueenPromotions<C>(p, ply, out);
      out += GenerateCaptures<C>(p, ply, out);
      out += GenerateAdvancedPawnPushes<C>(p, ply, out);
      if (q < check_limit) out += GenerateDirectChecks<C>(p, ply, out);
      count = int(out - list);
      generated_all = true;
      order.Start(p, C, list_index + front, list_index + count);
      // The likely first move's buckets start loading while its exchange
      // runs.
      if (const Move likely = order.Guess(list_index + front))
        PrefetchBuckets(th, GuessKeyAfterT<C>(p, ply, th.key, likely));
    }
    if (i >= count) break;
    const bool generated = i >= front;
    const int child_index = list_index + count;
    // 10.2 Generated moves come best first, so out of check the first losing
    // one ends the loop; front moves among them are skipped.
    Move next = i + 1 < count ? list[i + 1] : 0;
    if (generated) {
      if (order.Take(list_index + i) < 0 && !in_check) break;
      next = order.Guess(list_index + i + 1);
      bool duplicate = false;
      for (int j = 0; j < front; ++j) duplicate |= list[j] == list[i];
      if (duplicate) continue;
    }
    const Move m = list[i];
    if (next) PrefetchBuckets(th, GuessKeyAfterT<C>(p, ply, th.key, next));
    // 10.3 Make; front moves and every move outside check are tested.
    const ChildKeys child_keys = PrefetchBeforeMakeT<C>(th, p, ply, m);
    MakeMove<C>(p, ply, m);
    if ((!generated || !in_check) && InCheckT<C>(p)) {
      UnmakeMove<C>(p, ply, m);
      continue;
    }
    // 10.4
    const bool gives_check = InCheckT<O>(p);
    // 10.5 Delta pruning: a capture that cannot lift the score near alpha.
    if (!in_check && !gives_check && generated && TypeOf(m) == CAPTURE &&
        stand_pat + 2000 + kMaterialValue[CapturedOf(m)] <= entry_alpha) {
      UnmakeMove<C>(p, ply, m);
      continue;
    }
    // 10.6 Count, record, keys, repetition table.
    ++st.moves_made;
    ++legal;
    st.current[ply] = m;
    const SavedKeys saved = ApplyGuessedMoveKeys(th, p, ply, child_keys);
    if (th.key != child_keys.guess) PrefetchBuckets(th, th.key);
    th.rep.Add(O, th.key);
    // 10.7 The first move gets the full window, later ones a null window.
    NodeResult res;
    Score score;
    if (legal == 1) {
      res = Quiesce<O>(ply + 1, depth - ONE_PLY, q + 1, gives_check, child_limit, -beta, -best, child_index);
      score = -res.score;
    } else {
      res = Quiesce<O>(ply + 1, depth - ONE_PLY, q + 1, gives_check, child_limit, -best - 1, -best,
                       child_index);
      score = -res.score;
      if (Running(th) && score > best && score < beta) {
        res = Quiesce<O>(ply + 1, depth - ONE_PLY, q + 1, gives_check, child_limit, -beta, -best, child_index);
        score = -res.score;
      }
    }
    // 10.8 Unmake and restore.
    th.rep.Remove(O, th.key);
    UnmakeMove<C>(p, ply, m);
    RestoreKeys(th, saved);
    if (!Running(th)) return {0, 0};
    // 10.9
    if (score > best) {
      best = score;
      pv_end = res.pv_end;
      if (score >= beta) {
        tt.Store(th.key, C, best, ply, depth, LOWER, m, false);
        if (best < -MATE_BAND) UpdateKillers(ply, m, true);
        return {best, pv_end};
      }
      best_move = m;
      SetPvRow(th, ply, m, pv_end);
    }
  }

  // 11. After the loop.
  if (legal == 0) {
    if (in_check) {
      const Score mated = ply - MATE_SCORE;
      tt.Store(th.key, C, mated, ply, depth, EXACT, 0, false);
      return {mated, ply};
    }
    return {best, ply};
  }
  if (best_move && best > entry_alpha) {
    tt.Store(th.key, C, best, ply, depth, EXACT, best_move, false);
    if (best < -MATE_BAND) UpdateKillers(ply, best_move, true);
    return {best, pv_end};
  }
  return {best, pv_end};
}

template NodeResult Quiesce<WHITE>(int, int, int, bool, int, Score, Score, int);
template NodeResult Quiesce<BLACK>(int, int, int, bool, int, Score, Score, int);

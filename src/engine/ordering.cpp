// Move ordering: the picker stages of the main search, killers, history, the
// stable sort and the SEE and history orderings.
#include "ordering.h"

#include <utility>

#include "attacks.h"
#include "engine.h"
#include "movegen.h"
#include "search_internal.h"
#include "see.h"

// Orders the moves of the main search and hands them out in stages, so that a node can stop before
// later stages are generated. MovePicker::Next generates each stage's moves at the top of the
// thread's shared move stack, and the SEE and history orderings score them into the parallel
// move_order array before this sort moves both arrays together. Captures and quiet moves with a
// negative exchange score stay on the stack for later stages. UpdateKillers and UpdateHistory
// maintain the per-thread tables that steer later picks. Code above a picker must write only from
// its top() upwards, or the postponed moves are lost.
void StableSortByScore(int first, int last) {
  if (last - first < 2) return;
  SearchThread& th = ThisThread();
  Move* m = th.move_stack;
  int32_t* s = th.move_order;
  // Backward pass: the largest score travels to the front.
  for (int i = last - 1; i > first; --i) {
    // The strict comparison keeps equal scores in order. Scores 1, 3, 2, 3 become 3, 1, 3, 2 here,
    // and the insertion pass then gives 3, 3, 2, 1 with the two 3s still in their original order.
    if (s[i] > s[i - 1]) {
      std::swap(s[i], s[i - 1]);
      std::swap(m[i], m[i - 1]);
    }
  }
  // Insertion sort; the front already holds the maximum, so it is a sentinel.
  for (int i = first + 2; i < last; ++i) {
    const int32_t v = s[i];
    const Move mv = m[i];
    int j = i;
    // There is no lower bound test: the maximum at `first` is never smaller than v, so the loop
    // stops there at the latest.
    while (s[j - 1] < v) {
      s[j] = s[j - 1];
      m[j] = m[j - 1];
      --j;
    }
    s[j] = v;
    m[j] = mv;
  }
}

namespace {

// Scores move_stack[first, last) with see(move), sorts the range and returns
// the place of its first negative score (or its length).
template <typename SeeFn> int OrderByScoreOf(int first, int last, SeeFn see) {
  // A lone move returns before scoring, so its move_order entry keeps whatever was there, and a
  // lone losing capture lands in the non-negative part.
  if (last - first < 2) return last - first;
  SearchThread& th = ThisThread();
  for (int i = first; i < last; ++i) th.move_order[i] = see(th.move_stack[i]);
  StableSortByScore(first, last);
  // The range is now descending, so the first negative score splits it: 300, 0, -100 returns 2.
  for (int i = first; i < last; ++i)
    if (th.move_order[i] < 0) return i - first;
  return last - first;
}

}  // namespace

int OrderBySEE(Color side, int first, int last) {
  const Position& p = ThisThread().pos;
  return OrderByScoreOf(first, last, [&](Move m) { return See(p, side, m); });
}

int OrderBySEEAgainst(Color side, int first, int last, Bitboard their_attacks) {
  const Position& p = ThisThread().pos;
  return OrderByScoreOf(first, last, [&](Move m) { return SeeAgainst(p, side, m, their_attacks); });
}

void SeeOrder::Start(const Position& p, Color side, int first, int last) {
  SearchThread& th = ThisThread();
  p_ = &p;
  moves_ = th.move_stack;
  scores_ = th.move_order;
  side_ = side;
  first_ = first;
  last_ = last;
  sorted_ = false;
  top_ = first;
  next_ = -1;
  top_bound_ = next_bound_ = 0;
  top_exact_ = false;
  // With top_ already at `first`, Guess still works for a single move, and TakeUnsorted scores
  // such a short range directly.
  if (last - first < 2) return;
  for (int k = first; k < last; ++k) {
    bool exact;
    const Score bound = SeeUpperBound(p, moves_[k], &exact);
    // One pass keeps the two highest bounds, and a dethroned top becomes the runner-up. Bounds
    // 100, 500, 500, 300 end with top_ at the second move and next_ at the third, because ties do
    // not displace the earlier move.
    if (k == first || bound > top_bound_) {
      if (k != first) {
        next_ = top_;
        next_bound_ = top_bound_;
      }
      top_ = k;
      top_bound_ = bound;
      top_exact_ = exact;
    } else if (next_ < 0 || bound > next_bound_) {
      next_ = k;
      next_bound_ = bound;
    }
  }
}

void SeeOrder::ScoreAndSort(int i, int known) {
  // `known` is the index whose score is already in place, which saves a second exchange; -1
  // matches no index, so the whole range is scored.
  for (int k = i; k < last_; ++k)
    if (k != known) scores_[k] = See(*p_, side_, moves_[k]);
  StableSortByScore(i, last_);
  sorted_ = true;
}

Score SeeOrder::TakeUnsorted(int i) {
  Move* m = moves_;
  int32_t* v = scores_;
  // On the second take the rest of the range is still in its original relative order, so sorting
  // it alone gives the order a full sort would have given.
  if (i > first_ || last_ - first_ < 2) {
    ScoreAndSort(i, -1);
    return v[i];
  }
  const int top = top_;
  // A bound flagged as exact lets the score be taken as 0 without running an exchange.
  const Score score = top_exact_ ? 0 : See(*p_, side_, m[top]);
  v[top] = score;
  // The shortcut holds only if no other move can come first. A top score of 100 against a next
  // bound of 300 forces the full sort; 300 against 300 passes only when the other move stands
  // later, since a stable sort keeps the earlier one ahead.
  if (score < next_bound_ || (score == next_bound_ && next_ < top)) {
    ScoreAndSort(first_, top);
    return v[first_];
  }
  // First: the moves before it move up one place and keep their order.
  runner_up_ = m[next_];
  const Move move = m[top];
  for (int k = top; k > first_; --k) m[k] = m[k - 1];
  m[first_] = move;
  v[first_] = score;
  return score;
}

void OrderByHistory(Color side, int first, int last) {
  if (last - first < 2) return;
  SearchThread& th = ThisThread();
  const auto& table = th.history[side];
  for (int i = first; i < last; ++i) {
    const Move m = th.move_stack[i];
    // This overwrites any SEE scores of the range, but moves with equal counters keep the SEE
    // order they arrived in because the sort is stable.
    th.move_order[i] = table[HistoryClass(PieceOf(m))][FromToIndex(m)];
  }
  StableSortByScore(first, last);
}

void UpdateKillers(int ply, Move m, bool mate) {
  SearchThread& th = ThisThread();
  KillerSlot* k = th.killers[ply];
  const uint8_t flag = mate ? 1 : 0;
  if (k[0].move == m) {
    k[0].count += 1;
    k[0].mate = flag;
  } else if (k[1].move == m) {
    k[1].count += 1;
    k[1].mate = flag;
    // Slot 0 gives way only to a strictly higher count: with both at 3, a hit on slot 1 makes it 4
    // and swaps them.
    if (k[1].count > k[0].count) std::swap(k[0], k[1]);
  } else {
    k[1] = KillerSlot{1, m, flag};
  }
}

void UpdateHistory(Color side, int depth, Move m) {
  SearchThread& th = ThisThread();
  // Integer division means depths 0 to 3 add nothing, while depth 11 gives q = 2 and adds 4.
  const int q = depth / 4;
  int32_t* table = th.history[side][HistoryClass(PieceOf(m))];
  int32_t& counter = table[FromToIndex(m)];
  counter += q * q;
  // Halving the whole sub-table, this counter included, roughly keeps the proportions between its
  // moves and leaves room for further additions.
  if (counter >= kHistoryLimit)
    for (int i = 0; i < 4096; ++i) table[i] /= 2;
}

MovePicker::MovePicker(Color side, int ply, int node_type, bool in_check, int probe_result,
                       Move hash_move, int list_index)
    : side_(side),
      ply_(ply),
      node_type_(node_type),
      in_check_(in_check),
      probe_result_(probe_result),
      hash_move_(hash_move),
      stage_(in_check ? kStageEvasions : kStageHashMove),
      top_(list_index) {}

bool MovePicker::Offer(Move m) {
  SearchThread& th = ThisThread();
  // Hash and killer moves were not generated for this position, so they must pass the pseudo-legal
  // test, and the tried list stops a move from being offered twice.
  if (m == 0 || Tried(m) || !IsPseudoLegal(th.pos, ply_, m)) return false;
  th.move_stack[top_] = m;
  th.move_order[top_] = 0;
  ++top_;
  // Generated batches are not filtered against this list, so a caller needs Tried to recognise a
  // repeat. One picker makes at most seven offers, which fits the list's 16 places.
  AddTried(m);
  return true;
}

// Below this many moves a batch is scored by plain See.
constexpr int kMovesForAttackMap = 4;

int MovePicker::OrderBatchBySEE(int first, int last) {
  // Once the map exists even short batches use it: two captures are scored by plain See, thirty
  // quiet moves then build the map, and it is kept from there on.
  if (!their_attacks_known_) {
    if (last - first < kMovesForAttackMap) return OrderBySEE(side_, first, last);
    their_attacks_ = AttackedSquares(ThisThread().pos, Opponent(side_));
    their_attacks_known_ = true;
  }
  return OrderBySEEAgainst(side_, first, last, their_attacks_);
}

bool MovePicker::Next(MoveBatch& b) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  // Each stage sets its successor before doing any work, so the next call resumes after it. A
  // `break` leads to the shared check for appended moves below the switch, while `continue` goes
  // straight on to the next stage.
  while (stage_ != kStageDone) {
    const int stage = stage_;
    const int first = top_;
    b.stage = stage;
    b.extension_base = 0;
    b.first = first;
    switch (stage) {
      case kStageEvasions: {
        stage_ = kStageDone;
        const EvasionResult ev = GenerateEvasions(p, side_, ply_, th.move_stack + first);
        top_ = first + ev.count;
        if (ev.count >= 2 && node_type_ != -1) {
          if (probe_result_ == 0) {
            for (int i = first; i < top_; ++i) th.move_order[i] = See(p, side_, th.move_stack[i]);
            StableSortByScore(first, top_);
          } else {
            // The search starts at the second move: if the hash move is already first, or is
            // absent, the generated order stands and no exchange is run.
            int found = -1;
            for (int i = first + 1; i < top_; ++i)
              if (th.move_stack[i] == hash_move_) {
                found = i;
                break;
              }
            if (found > 0) {
              for (int i = first; i < top_; ++i) th.move_order[i] = See(p, side_, th.move_stack[i]);
              // The hash move goes to the front whatever its score, and only the moves behind it
              // are sorted.
              std::swap(th.move_stack[first], th.move_stack[found]);
              std::swap(th.move_order[first], th.move_order[found]);
              StableSortByScore(first + 1, top_);
            }
          }
        }
        // The single reply is tested first, so a double check with one evasion gives 64, not 32.
        b.extension_base = ev.count == 1 ? 64 : ev.double_check ? 32 : 0;
        b.last = top_;
        ++th.state.batches;  // counted even when empty
        return true;
      }
      case kStageHashMove:
        stage_ = kStageMateKillers;
        if (probe_result_ == 1 || probe_result_ == 2) Offer(hash_move_);
        break;
      case kStageMateKillers: {
        stage_ = kStageGoodCaptures;
        const KillerSlot* k = th.killers[ply_];
        for (int i = 0; i < 2; ++i)
          if (k[i].mate) Offer(k[i].move);
        break;
      }
      case kStageGoodCaptures: {
        stage_ = kStageQueenPromotions;
        const int n = GenerateCaptures(p, side_, ply_, th.move_stack + first);
        const int good = OrderBatchBySEE(first, first + n);
        // top_ covers the losing captures too, so later stages write above them. With first = 10,
        // five captures and three good ones, the batch is [10, 13), the postponed range [13, 15)
        // and top_ is 15.
        top_ = first + n;
        losing_first_ = first + good;
        losing_last_ = first + n;
        b.last = first + good;
        if (good > 0) {
          ++th.state.batches;
          return true;
        }
        continue;
      }
      case kStageQueenPromotions: {
        stage_ = kStageKillers;
        int n = GenerateQueenPromotionCaptures(p, side_, ply_, th.move_stack + first);
        n += GenerateQueenPromotions(p, side_, ply_, th.move_stack + first + n);
        top_ = first + n;
        break;
      }
      case kStageKillers: {
        stage_ = kStageCastling;
        const KillerSlot* k = th.killers[ply_];
        for (int i = 0; i < 2; ++i)
          if (!k[i].mate) Offer(k[i].move);
        // Two plies back the same side was to move, so those killers may fit here as well; Offer
        // drops the ones already tried.
        if (ply_ > 2) {
          const KillerSlot* k2 = th.killers[ply_ - 2];
          for (int i = 0; i < 2; ++i)
            if (!k2[i].mate) Offer(k2[i].move);
        }
        break;
      }
      case kStageCastling: {
        stage_ = kStageSafeQuiet;
        const int own = side_ == WHITE ? CASTLE_WHITE : CASTLE_BLACK;
        if (p.castle_rights[ply_] & own) top_ = first + GenerateCastling(p, side_, ply_, th.move_stack + first);
        break;
      }
      case kStageSafeQuiet: {
        stage_ = kStageLosingCaptures;
        const int n = GenerateQuiet(p, side_, ply_, th.move_stack + first);
        const int safe = OrderBatchBySEE(first, first + n);
        top_ = first + n;
        unsafe_first_ = first + safe;
        unsafe_last_ = first + n;
        // SEE has already split safe from unsafe moves; history reorders only within the safe
        // part, and nodes of type -1 keep the SEE order.
        if (node_type_ != -1) OrderByHistory(side_, first, first + safe);
        b.last = first + safe;
        if (safe > 0) {
          ++th.state.batches;
          return true;
        }
        continue;
      }
      case kStageLosingCaptures:
        stage_ = kStageUnsafeQuiet;
        if (losing_last_ > losing_first_) {
          // The batch lies below top_ and is still in SEE order from the capture stage; top_
          // itself does not move.
          b.first = losing_first_;
          b.last = losing_last_;
          ++th.state.batches;
          return true;
        }
        continue;
      case kStageUnsafeQuiet:
        stage_ = kStageUnderPromotions;
        if (unsafe_last_ > unsafe_first_) {
          // Sorting is left until now so that it uses the history counters as they stand after the
          // earlier batches were searched.
          if (node_type_ != -1) OrderByHistory(side_, unsafe_first_, unsafe_last_);
          b.first = unsafe_first_;
          b.last = unsafe_last_;
          ++th.state.batches;
          return true;
        }
        continue;
      case kStageUnderPromotions: {
        stage_ = kStageDone;
        int n = GenerateUnderPromotionCaptures(p, side_, ply_, th.move_stack + first);
        n += GenerateUnderPromotions(p, side_, ply_, th.move_stack + first + n);
        top_ = first + n;
        break;
      }
      default:
        stage_ = kStageDone;
        continue;
    }
    // The stages that simply append their moves.
    b.last = top_;
    // An empty stage falls through to another turn of the loop, so the caller does not see it.
    if (b.last > b.first) {
      ++th.state.batches;
      return true;
    }
  }
  return false;
}

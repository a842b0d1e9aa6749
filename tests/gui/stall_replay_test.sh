#!/usr/bin/env bash
# The GUI match script against an opponent that, in the first run, never
# answers once game 2 begins: the script must see the stall long before its
# time bound, blame the opponent, play the match again and pass.
#   stall_replay_test.sh <repository> <torvo binary> <work dir>
set -uo pipefail
repo=$1 torvo=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
start=$(date +%s)
out=$(OPPONENT="$repo/tests/gui/stalling_opponent.sh $work/stalled-once" \
      XBOARD_MATCH_PONDER=0 "$repo/scripts/xboard_match.sh" "$torvo" 2 40 0:10 -1 "$work/match")
status=$?
elapsed=$(( $(date +%s) - start ))
printf '%s\n' "$out"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "the replayed match should pass (status $status)"
grep -q "stalled for [0-9]*s with the opponent to move" <<<"$out" || fail "no stall blamed on the opponent"
grep -q "played again (replay 1 of 1)" <<<"$out" || fail "no replay"
[ "$(grep -c '^game [12]: .* ok$' <<<"$out")" -eq 2 ] || fail "the replay did not finish both games"
[ "$elapsed" -lt 240 ] || fail "took ${elapsed}s: the stall was not cut short"
echo "passed in ${elapsed}s"

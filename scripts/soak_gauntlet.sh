#!/usr/bin/env bash
# Reliability soak (not part of the tests): Torvo against several Xboard
# engines under the real xboard interface on virtual displays, at the time
# controls given, with part of the matches played by the sanitizer build.
# Matches run in parallel; each plays a few opening positions with both
# colours. Reports, per match and in total, the games, Torvo's score, and
# the faults: illegal moves, time forfeits, crashes (an engine lost, or a
# sanitizer report), hangs (a match that outlived its time bound) and
# unfinished games. The exit status is 0 only when every count is 0.
#
#   scripts/soak_gauntlet.sh [options]
#     -g GAMES     games in all (default 200)
#     -j N         matches at a time (default 4)
#     -c CONTROL   "moves-per-control minutes:seconds increment", repeatable
#                  (default "40 0:10 -1" and "0 0:10 1"; increment -1 for none)
#     -e ENGINES   opponents, comma-separated names of /usr/games engines
#                  (default phalanx,fairymax)
#     -s EVERY     every EVERY-th match uses the sanitizer build (default 4;
#                  0 for none)
#     -m GAMES     games per match (default 10, even)
#     -r BINARY    optimised Torvo (default build/release/torvo)
#     -a BINARY    sanitizer Torvo (default build/asan/torvo)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
games=200
jobs=4
controls=()
engines=phalanx,fairymax
sanitizer_every=4
per_match=10
release=$here/../build/release/torvo
asan=$here/../build/asan/torvo
while getopts "g:j:c:e:s:m:r:a:" opt; do
  case $opt in
    g) games=$OPTARG ;;
    j) jobs=$OPTARG ;;
    c) controls+=("$OPTARG") ;;
    e) engines=$OPTARG ;;
    s) sanitizer_every=$OPTARG ;;
    m) per_match=$OPTARG ;;
    r) release=$OPTARG ;;
    a) asan=$OPTARG ;;
    *) sed -n '2,22p' "$0"; exit 2 ;;
  esac
done
[ ${#controls[@]} -eq 0 ] && controls=("40 0:10 -1" "0 0:10 1")
per_match=$(( per_match < 2 ? 2 : per_match / 2 * 2 ))
IFS=, read -r -a opponents <<<"$engines"

declare -A opponent_command=([phalanx]="/usr/games/phalanx -l-" [fairymax]="/usr/games/fairymax")
for o in "${opponents[@]}"; do
  [ -n "${opponent_command[$o]:-}" ] || opponent_command[$o]="/usr/games/$o"
  [ -x "${opponent_command[$o]%% *}" ] || { echo "missing engine $o (scripts/install-deps.sh soak)"; exit 1; }
done
for b in "$release" $([ "$sanitizer_every" -gt 0 ] && echo "$asan"); do
  [ -x "$b" ] || { echo "missing Torvo binary $b"; exit 1; }
done

work=$(mktemp -d /tmp/torvo-gauntlet-XXXXXX)
echo "gauntlet: $games games against ${opponents[*]}, controls: ${controls[*]/%/;} $jobs matches at a time, work in $work"

# Copies of the programs and scripts, so that a rebuild during the soak
# changes nothing; each build keeps its book beside it.
for kind in release asan; do
  src=$([ $kind = release ] && echo "$release" || echo "$asan")
  [ -x "$src" ] || continue
  mkdir -p "$work/$kind"
  cp "$src" "$work/$kind/torvo"
  [ -f "$(dirname "$src")/book.bin" ] && cp "$(dirname "$src")/book.bin" "$work/$kind/book.bin"
done
cp "$here/xboard_match.sh" "$work/xboard_match.sh"

# The opening positions, made by Torvo itself from the move lists.
"$here/opening_fens.sh" "$work/release/torvo" "$here/openings.txt" "$work/openings.fen" "$work/fens" || exit 1
mapfile -t positions < "$work/openings.fen"

# Matches: opponents and controls taken in turn, the sanitizer build for
# every EVERY-th match, consecutive openings for each.
matches=$(( (games + per_match - 1) / per_match ))
next_position=0
: >"$work/matches"
for ((m = 0; m < matches; ++m)); do
  n=$(( games - m * per_match < per_match ? games - m * per_match : per_match ))
  n=$(( n + n % 2 ))
  o=${opponents[$(( m % ${#opponents[@]} ))]}
  c=${controls[$(( (m / ${#opponents[@]}) % ${#controls[@]} ))]}
  kind=release
  [ "$sanitizer_every" -gt 0 ] && [ $(( m % sanitizer_every )) -eq $(( sanitizer_every - 1 )) ] && kind=asan
  dir=$work/match$m
  mkdir -p "$dir"
  : >"$dir/positions.fen"
  for ((p = 0; p < n / 2; ++p)); do
    echo "${positions[$(( next_position % ${#positions[@]} ))]}" >>"$dir/positions.fen"
    next_position=$(( next_position + 1 ))
  done
  echo "$m|$n|$o|$c|$kind" >>"$work/matches"
done

run_match() {
  local m=$1 n=$2 o=$3 c=$4 kind=$5 dir=$work/match$1
  local mps tc inc
  read -r mps tc inc <<<"$c"
  mkdir -p "$dir/sanitizer"
  # Sanitizer reports go to files of their own, whatever xboard does with
  # the engine's standard error.
  OPPONENT="${opponent_command[$o]}" \
    ASAN_OPTIONS="log_path=$dir/sanitizer/asan:detect_leaks=0" \
    UBSAN_OPTIONS="log_path=$dir/sanitizer/ubsan:print_stacktrace=1" \
    "$work/xboard_match.sh" "$work/$kind/torvo" "$n" "$mps" "$tc" "$inc" "$dir" "$dir/positions.fen" \
    >"$dir/result.txt" 2>&1
  {
    echo "match $m: $n games against $o at $c, $kind build"
    cat "$dir/result.txt"
  } >"$dir/report.txt"
}

while IFS='|' read -r m n o c kind; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 2; done
  run_match "$m" "$n" "$o" "$c" "$kind" &
  sleep 1  # staggered starts: the virtual displays are numbered as they come
done <"$work/matches"
wait

total_games=0; total_score=0; illegal=0; forfeits=0; crashes=0; hangs=0; unfinished=0; failed_matches=0
while IFS='|' read -r m n o c kind; do
  dir=$work/match$m
  cat "$dir/report.txt"
  summary=$(grep '^games: ' "$dir/result.txt" || echo "games: 0 of $n, score 0.0 (0%), illegal moves 0, time forfeits 0, engines lost 0, unfinished $n")
  read -r played score ill tf lost unf < <(awk '{ print $2 + 0, $6 + 0, $10 + 0, $13 + 0, $16 + 0, $18 + 0 }' <<<"$summary")
  reports=$(cat "$dir"/sanitizer/* 2>/dev/null | grep -c -E 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' || true)
  [ "$reports" -gt 0 ] && echo "  sanitizer reports: $reports (see $dir/sanitizer)"
  hung=0
  grep -q 'status 124' "$dir/result.txt" && hung=1
  grep -q 'PROBLEM\|xboard ended\|no games' "$dir/result.txt" && failed_matches=$(( failed_matches + 1 ))
  total_games=$(( total_games + played ))
  total_score=$(awk -v a="$total_score" -v b="$score" 'BEGIN { print a + b }')
  illegal=$(( illegal + ill )); forfeits=$(( forfeits + tf ))
  crashes=$(( crashes + lost + reports )); hangs=$(( hangs + hung ))
  unfinished=$(( unfinished + unf + n - played ))
done <"$work/matches"

echo
awk -v g="$total_games" -v s="$total_score" 'BEGIN {
  printf "Total: %d games, Torvo scored %.1f (%.1f%%)\n", g, s, g ? 100 * s / g : 0 }'
echo "Faults: illegal moves $illegal, time forfeits $forfeits, crashes $crashes, hangs $hangs, unfinished $unfinished"
echo "Matches with any problem: $failed_matches; games saved in $work/match*/games.pgn"
[ $(( illegal + forfeits + crashes + hangs + unfinished + failed_matches )) -eq 0 ]

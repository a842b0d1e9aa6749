#!/usr/bin/env bash
# Self-play match (not part of the tests): two engine binaries play N games
# under the referee (build/release/referee), K at a time, each opening once
# with each colour. Prints every game, the first engine's wins, draws and
# losses, the Elo difference with its 95% interval, the SPRT verdict, and
# every illegal move, time loss, crash and hang by game.
#
#   scripts/match.sh ENGINE1 ENGINE2 [games] [parallel] [control] [opening file]
#
# Defaults: 100 games, 4 at a time, 40 moves in 15 seconds (40/15). Other
# controls: 15+0.1 (base+increment, seconds), 40/5+2, 1:00+1, st=1 (seconds a
# move). Without an opening file the ECO lines of ../shared/testdata/openings
# (6 to 16 half-moves) are used when present, else the first 8 half-moves of
# the lines of book/openings.txt; either list is shuffled the same way every
# run. An opening file holds one line of moves from the initial position, or
# one FEN position, per line.
#
# Environment:
#   MATCH_OPTIONS1, MATCH_OPTIONS2  engine options (default "-xboard -xlog -xbook")
#   MATCH_TC2        a control of engine2's own (default: the same control)
#   MATCH_ELO0, MATCH_ELO1, MATCH_ALPHA, MATCH_BETA   SPRT (default 0, 5, 0.05, 0.05)
#   MATCH_MARGIN_MS  lateness allowed before a time loss (default 50)
#   MATCH_REFEREE    the referee program (default build/release/referee)
#   MATCH_OUT        directory for results and games (default a new /tmp/torvo-match-*)
#   MATCH_VARIANT    fischerandom plays Chess960: without an opening file each
#                    pair of games starts from a Chess960 start the referee draws
#                    from MATCH_SEED (default 960)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
if [ $# -lt 2 ]; then
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 2
fi
engine1=$(readlink -f "$1")
engine2=$(readlink -f "$2")
games=${3:-100}
jobs=${4:-4}
control=${5:-40/15}
openings=${6:-}
options1=${MATCH_OPTIONS1:--xboard -xlog -xbook}
options2=${MATCH_OPTIONS2:--xboard -xlog -xbook}
margin=${MATCH_MARGIN_MS:-50}
referee=$(readlink -f "${MATCH_REFEREE:-$repo/build/release/referee}")

for f in "$engine1" "$engine2" "$referee"; do
  if [ ! -x "$f" ]; then
    echo "match: $f is not an executable program" >&2
    exit 2
  fi
done
if ! [[ "$games" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "match: games and parallel must be whole numbers above 0" >&2
  exit 2
fi

work=${MATCH_OUT:-$(mktemp -d /tmp/torvo-match-XXXXXX)}
mkdir -p "$work"
# Copies, so that a rebuild during the match changes nothing.
cp "$engine1" "$work/engine1"
cp "$engine2" "$work/engine2"
cp "$referee" "$work/referee"

variant=${MATCH_VARIANT:-}
variant_args=()
[ -n "$variant" ] && variant_args=(--variant "$variant" --seed "${MATCH_SEED:-960}")

# The opening list, shuffled with a fixed seed.
opening_args=()
if [ -z "$openings" ] && [ "$variant" = fischerandom ]; then
  source_text="random Chess960 starts (seed ${MATCH_SEED:-960})"
elif [ -z "$openings" ]; then
  openings="$work/openings.txt"
  shared=""
  for d in "$repo/../shared" "$repo/../../shared"; do
    [ -d "$d/testdata/openings" ] && shared="$d/testdata/openings" && break
  done
  if [ -n "$shared" ]; then
    source_text="ECO lines of $shared"
  else
    source_text="book/openings.txt, 8 half-moves"
  fi
  {
    if [ -n "$shared" ]; then
      awk -F'\t' 'FNR > 1 { n = split($3, w, " "); plies = 0
                    for (i = 1; i <= n; ++i) if (w[i] !~ /^[0-9]+\.$/) ++plies
                    if (plies >= 6 && plies <= 16) print $3 }' "$shared"/eco-*.tsv
    else
      grep -v '^\s*#' "$repo/book/openings.txt" | grep -v '^\s*$' |
        awk '{ line = ""; for (i = 1; i <= NF && i <= 8; ++i) { w = $i; gsub(/[!?]/, "", w); line = line (i > 1 ? " " : "") w }
               print line }'
    fi
  } | awk '!seen[$0]++' | awk 'BEGIN { srand(20261218) } { print rand() "\t" $0 }' | sort -n | cut -f2- >"$openings"
else
  source_text="$openings"
  cp "$openings" "$work/openings.txt"
  openings="$work/openings.txt"
fi
[ -n "$openings" ] && opening_args=(--openings "$openings")

tc2_args=()
[ -n "${MATCH_TC2:-}" ] && tc2_args=(--tc2 "$MATCH_TC2")
echo "match: $games games, $jobs at a time, control $control${MATCH_TC2:+ (engine2 $MATCH_TC2)}, time-loss margin $margin ms"
echo "  engine1: $engine1 $options1"
echo "  engine2: $engine2 $options2"
echo "  openings: $source_text; results and games in $work"

# Worker k plays games k, k + K, k + 2K, ... in a directory of its own; each
# game is shown as it ends.
for ((k = 0; k < jobs && k < games; ++k)); do
  mkdir -p "$work/worker$k"
  {
    "$work/referee" play --engine1 "$work/engine1 $options1" --engine2 "$work/engine2 $options2" \
      "${opening_args[@]}" "${variant_args[@]}" --tc "$control" "${tc2_args[@]}" --games "$games" --first "$k" --step "$jobs" \
      --margin-ms "$margin" --pgn "$work/worker$k/games.pgn" --dir "$work/worker$k" \
      2>"$work/worker$k/errors.txt"
    echo $? >"$work/worker$k/status"
  } | tee "$work/worker$k/results.txt" | sed -u 's/^/  /' &
done
wait
status=0
for ((k = 0; k < jobs && k < games; ++k)); do
  [ "$(cat "$work/worker$k/status" 2>/dev/null)" = 0 ] || status=1
done

cat "$work"/worker*/games.pgn >"$work/games.pgn" 2>/dev/null
cat "$work"/worker*/results.txt >"$work/results.txt"
if [ $status -ne 0 ]; then
  echo "match: a referee failed:" >&2
  cat "$work"/worker*/errors.txt >&2
fi
echo
"$work/referee" summary --elo0 "${MATCH_ELO0:-0}" --elo1 "${MATCH_ELO1:-5}" --alpha "${MATCH_ALPHA:-0.05}" \
  --beta "${MATCH_BETA:-0.05}" --margin-ms "$margin" "$work/results.txt" | tee "$work/summary.txt"
echo "games in $work/games.pgn"
exit $status

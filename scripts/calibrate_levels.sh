#!/usr/bin/env bash
# Calibration of the playing levels (not part of the tests): Torvo at each
# level plays Debian's stockfish at the same limited strength
# (UCI_LimitStrength, UCI_Elo; behind polyglot, so that the referee speaks
# Xboard to both) through scripts/match.sh, all levels at once. Stockfish's
# scale starts at 1350: a level below it plays stockfish at 1350, and its
# expected score follows from the difference. Then a table of the results
# and a plot of the Elo measured against the level set.
#
#   scripts/calibrate_levels.sh play TORVO OUT [games] [parallel] [control] LEVEL...
#   scripts/calibrate_levels.sh report OUT
#
# play: OUT/level-L holds each match (summary.txt, games.pgn); defaults 100
# games a level, 2 at a time a level, control 10+0.1. report: OUT/levels.md
# (level, opponent, games, score, Elo difference with its 95% interval, the
# Elo measured) and OUT/levels.png, from every OUT/level-*/summary.txt.
#
# Environment: CALIBRATE_CPUS, cores to pin the matches to (taskset list);
# CALIBRATE_STOCKFISH (default /usr/games/stockfish) and
# CALIBRATE_POLYGLOT (default /usr/games/polyglot).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
stockfish=${CALIBRATE_STOCKFISH:-/usr/games/stockfish}
polyglot=${CALIBRATE_POLYGLOT:-/usr/games/polyglot}
scale_low=1350

usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 2
}

opponent_elo() { [ "$1" -lt "$scale_low" ] && echo "$scale_low" || echo "$1"; }

play() {
  [ $# -ge 3 ] || usage
  local torvo out games jobs control
  torvo=$(readlink -f "$1")
  out=$2
  games=${3:-100}
  jobs=${4:-2}
  control=${5:-10+0.1}
  shift 5 || usage
  [ $# -ge 1 ] || usage
  for f in "$stockfish" "$polyglot" "$torvo"; do
    [ -x "$f" ] || { echo "calibrate: $f is not an executable program" >&2; exit 2; }
  done
  mkdir -p "$out"
  out=$(readlink -f "$out")
  # The opponent: stockfish at a limited strength behind the adapter.
  cat >"$out/stockfish_elo.sh" <<EOF
#!/bin/sh
exec "$polyglot" -noini -log false -ec "$stockfish" -pg "Book=false" -uci "UCI_LimitStrength=true" \\
  -uci "UCI_Elo=\$1" -uci "Threads=1" -uci "Hash=16" -uci "Ponder=false"
EOF
  chmod +x "$out/stockfish_elo.sh"
  local pin=()
  [ -n "${CALIBRATE_CPUS:-}" ] && pin=(taskset -c "$CALIBRATE_CPUS")
  for level in "$@"; do
    [[ "$level" =~ ^[0-9]+$ ]] || { echo "calibrate: $level is no level" >&2; exit 2; }
    local dir="$out/level-$level"
    rm -rf "$dir"
    mkdir -p "$dir/rc"
    echo "strength = $level" >"$dir/rc/.torvorc"
    echo "$(opponent_elo "$level")" >"$dir/opponent"
    TORVO_RC_PATH="$dir/rc" MATCH_OPTIONS2="$(opponent_elo "$level")" MATCH_OUT="$dir" \
      "${pin[@]}" "$here/match.sh" "$torvo" "$out/stockfish_elo.sh" "$games" "$jobs" "$control" \
      >"$dir/match.log" 2>&1 &
  done
  wait
  report "$out"
}

report() {
  [ $# -eq 1 ] || usage
  local out=$1
  local data="$out/levels.dat" bounds="$out/bounds.dat"
  : >"$data"
  : >"$bounds"
  {
    echo "| Level | Opponent (stockfish UCI_Elo) | Games | Torvo's score | Elo difference (95% interval) | Elo measured | Expected score |"
    echo "|---|---|---|---|---|---|---|"
    for summary in $(ls "$out"/level-*/summary.txt 2>/dev/null | sort -t- -k2 -n); do
      local dir level opponent
      dir=$(dirname "$summary")
      level=${dir##*level-}
      opponent=$(cat "$dir/opponent")
      awk -v level="$level" -v opp="$opponent" -v data="$data" -v bounds="$bounds" '
        /^Games:/ { games = $2; sub(";", "", games); w = $4; d = $6; l = $8
                    score = $NF }
        /^Elo difference:/ { diff = $3; sub(",", "", diff); lo = $6; hi = $8 }
        END {
          expected = 100 / (1 + 10 ^ ((opp - level) / 400))
          if (w + d == 0 || l + d == 0) {
            # No point or every point: only a one-sided 95% bound on the score.
            p = 1 - 0.05 ^ (1 / games)
            bound = 400 * log(p / (1 - p)) / log(10)
            if (w + d == 0) sign = "at most"; else { bound = -bound; sign = "at least" }
            printf "| %d | %d | %d | %s (+%d =%d -%d) | %s %+.0f | %s %.0f | %.0f%% |\n",
                   level, opp, games, score, w, d, l, sign, bound, sign, opp + bound, expected
            printf "%d %.1f\n", level, opp + bound >> bounds
          } else {
            printf "| %d | %d | %d | %s (+%d =%d -%d) | %+.0f (%+.0f to %+.0f) | %.0f | %.0f%% |\n",
                   level, opp, games, score, w, d, l, diff, lo, hi, opp + diff, expected
            printf "%d %.1f %.1f %.1f\n", level, opp + diff, opp + lo, opp + hi >> data
          }
        }' "$summary"
    done
  } >"$out/levels.md"
  sort -n -o "$data" "$data"
  cat "$out/levels.md"
  if command -v gnuplot >/dev/null; then
    gnuplot <<EOF
set terminal png size 640,480 noenhanced
set output "$out/levels.png"
set title "Torvo's playing levels against stockfish 15.1's limited strength"
set xlabel "level set (Elo)"
set ylabel "Elo measured (stockfish UCI_Elo + difference)"
set key top left
set grid
set xrange [700:2000]
set yrange [500:2200]
plot x title "measured = set" with lines lt 0 lw 2, \
     "$data" using 1:2:3:4 title "measured, 95% interval" with yerrorbars pt 7 ps 1.2 lw 2$(
  [ -s "$bounds" ] && printf ', \\\n     "%s" using 1:2 title "no point (or every point) scored: 95%% bound" with points pt 11 ps 2 lw 2' "$bounds")
EOF
    echo "plot: $out/levels.png"
  else
    echo "calibrate: gnuplot not found (apt install gnuplot-nox): no plot" >&2
  fi
}

case "${1:-}" in
  play) shift; play "$@" ;;
  report) shift; report "$@" ;;
  *) usage ;;
esac

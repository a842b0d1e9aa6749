#!/usr/bin/env bash
# Search speed beside a yardstick: our search_bench searches its positions
# for a fixed time each; Debian's glaurung (a UCI engine, one thread) searches
# the same positions for the same time. Prints both engines' nodes per second,
# their ratio, the same over each engine's processor time (which leaves out
# the time spent waiting for a core on a loaded machine), our largest time
# overshoot and the peak resident memory of our run. With an EPD file the
# positions are its line FIRST and every STEP-th line after it instead of the
# bench's own, for example the Win At Chess positions 11, 36, 61, ... at 3 s
# each:
#   bench/search_vs_glaurung.sh build/release 300 ../shared/testdata/wac.epd 11 25
#
# Usage: bench/search_vs_glaurung.sh [build-dir] [centiseconds-per-position] [epd-file first step]
set -euo pipefail

build=${1:-build/release}
cs=${2:-100}
ms=$((cs * 10))
bench="$build/search_bench"
source_args=()
if [ $# -ge 3 ]; then
  source_args=(epd "$3" "${4:-1}" "${5:-1}")
fi
glaurung=$(command -v glaurung || echo /usr/games/glaurung)

if [ ! -x "$bench" ]; then
  echo "no $bench: build first (cmake --build $build)" >&2
  exit 1
fi
missing=()
[ -x "$glaurung" ] || missing+=(glaurung)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  glaurung=$(command -v glaurung || echo /usr/games/glaurung)
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== ours: $cs cs per position"
/usr/bin/time -v "$bench" "${source_args[@]}" time "$cs" </dev/null >"$tmp/ours.txt" 2>"$tmp/ours.time"
ours_nps=$(awk -F': ' '/^nodes per second/ {print $2}' "$tmp/ours.txt")
ours_cpu_nps=$(awk -F': ' '/^nodes per processor second/ {print $2}' "$tmp/ours.txt")
overshoot=$(grep '^largest overshoot' "$tmp/ours.txt" || true)
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/ours.time")

echo "== glaurung: $ms ms per position, 1 thread"
"$bench" "${source_args[@]}" list >"$tmp/fens.txt"
{
  echo uci
  echo "setoption name Threads value 1"
  echo isready
  while IFS= read -r fen; do
    echo ucinewgame
    echo "position fen $fen"
    echo "go movetime $ms"
    # Wait for the move before the next position.
    sleep "$(awk -v ms="$ms" 'BEGIN {printf "%.2f", ms / 1000 + 0.3}')"
  done <"$tmp/fens.txt"
  echo quit
} | /usr/bin/time -f '%U %S' -o "$tmp/glaurung.time" "$glaurung" >"$tmp/glaurung.txt"
# The last info line with a node count before each bestmove.
glaurung_nps=$(awk '
  /^info/ { for (i = 1; i < NF; i++) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) } }
  /^bestmove/ { nodes += n; ms += t; n = 0; t = 0 }
  END { if (ms > 0) printf "%.0f", nodes / (ms / 1000); else print 0 }' "$tmp/glaurung.txt")
# Its processor time (user and system) is that of the searches: it waits for
# input without using the processor between them.
glaurung_cpu_nps=$(awk -v t="$(cat "$tmp/glaurung.time")" '
  /^info/ { for (i = 1; i < NF; i++) if ($i == "nodes") n = $(i + 1) }
  /^bestmove/ { nodes += n; n = 0 }
  END { split(t, c, " "); s = c[1] + c[2]; if (s > 0) printf "%.0f", nodes / s; else print 0 }' "$tmp/glaurung.txt")

echo
printf "ours:     %12s nodes per second\n" "$ours_nps"
printf "glaurung: %12s nodes per second\n" "$glaurung_nps"
awk -v o="$ours_nps" -v g="$glaurung_nps" 'BEGIN { if (g > 0) printf "ratio ours/glaurung: %.2f\n", o / g }'
printf "ours:     %12s nodes per processor second\n" "$ours_cpu_nps"
printf "glaurung: %12s nodes per processor second\n" "$glaurung_cpu_nps"
awk -v o="$ours_cpu_nps" -v g="$glaurung_cpu_nps" \
  'BEGIN { if (g > 0) printf "processor-time ratio ours/glaurung: %.2f\n", o / g }'
echo "$overshoot"
echo "peak resident size (ours): ${peak_kb} KB"

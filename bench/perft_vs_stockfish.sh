#!/usr/bin/env bash
# Times Torvo's perft against Stockfish's on the same positions in one run:
# the start position to depth 6 and the second test position to depth 5.
# Each program runs RUNS times (default 3) per position and the fastest run
# counts, which damps the noise of a shared machine. Stockfish is only a
# yardstick; it is installed from the Debian package when missing.
#
# Usage: bench/perft_vs_stockfish.sh [runs]
# Env:   BUILD_DIR (default build/release), SKIP_BUILD=1, PERF_ROUNDS (default 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${BUILD_DIR:-build/release}

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target perft_bench >/dev/null
fi

stockfish=$(command -v stockfish || true)
[ -z "$stockfish" ] && [ -x /usr/games/stockfish ] && stockfish=/usr/games/stockfish
if [ -z "$stockfish" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq stockfish >/dev/null
  stockfish=$(command -v stockfish || echo /usr/games/stockfish)
fi

now_ms() { date +%s%3N; }

positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"
)

printf '%-8s %-6s %12s %10s %10s %8s %14s\n' position depth nodes torvo_s stockfish_s ratio torvo_nps
index=0
for entry in "${positions[@]}"; do
  index=$((index + 1))
  fen=${entry%|*}
  depth=${entry#*|}
  best_ours=""
  best_theirs=""
  nodes=""
  for _ in $(seq "$runs"); do
    line=$("$build/perft_bench" "$fen" "$depth")
    nodes=$(sed -n 's/.*nodes \([0-9]*\).*/\1/p' <<<"$line")
    ours=$(sed -n 's/.*time \([0-9.]*\) s.*/\1/p' <<<"$line")
    # Stockfish's start-up is not part of its perft: time a bare start too.
    t0=$(now_ms)
    sf_nodes=$(printf 'position fen %s\ngo perft %s\nquit\n' "$fen" "$depth" | "$stockfish" |
      sed -n 's/^Nodes searched: //p')
    t1=$(now_ms)
    printf 'quit\n' | "$stockfish" >/dev/null
    t2=$(now_ms)
    theirs=$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { d = (b - a) - (c - b); if (d < 1) d = 1; printf "%.3f", d / 1000 }')
    if [ "$sf_nodes" != "$nodes" ]; then
      echo "node counts differ: torvo $nodes, stockfish $sf_nodes ($fen)" >&2
      exit 1
    fi
    if [ -z "$best_ours" ] || awk -v a="$ours" -v b="$best_ours" 'BEGIN { exit !(a < b) }'; then best_ours=$ours; fi
    if [ -z "$best_theirs" ] || awk -v a="$theirs" -v b="$best_theirs" 'BEGIN { exit !(a < b) }'; then best_theirs=$theirs; fi
  done
  awk -v i="$index" -v d="$depth" -v n="$nodes" -v o="$best_ours" -v t="$best_theirs" \
    'BEGIN { printf "%-8s %-6s %12s %10.3f %10.3f %8.2f %14.0f\n", i, d, n, o, t, o / t, n / o }'
done

echo
echo "perf rates (start position, ${PERF_ROUNDS:-1000} x 1000 rounds):"
"$build/perft_bench" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 1 --perf "${PERF_ROUNDS:-1000}" |
  grep -E 'moves/second|perf:'

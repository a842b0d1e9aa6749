#!/usr/bin/env bash
# An optimised build trained by its own benchmarks (not used by make): an instrumented build
# (build/profile-train) searches the bench positions and counts perft, which
# writes the profile (build/profile); the release build (build/release) is then
# compiled with it. The instrumented build and the profile are redone only when
# the sources changed since the last training.
#
# Usage: scripts/build-release.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
root=$(pwd)
train=build/profile-train
profile="$root/build/profile"

cmake -S . -B "$train" -DCMAKE_BUILD_TYPE=Release -DTORVO_TESTS=OFF \
  -DTORVO_PROFILE=generate -DTORVO_PROFILE_DIR="$profile" >/dev/null
cmake --build "$train" -j "$jobs" --target search_bench perft_bench
stamp="$profile/.trained"
if [ ! -f "$stamp" ] || [ "$train/search_bench" -nt "$stamp" ] || [ "$train/perft_bench" -nt "$stamp" ]; then
  echo "Training the optimisation profile"
  rm -rf "$profile"
  mkdir -p "$profile"
  "$train/search_bench" depth 7 >/dev/null
  "$train/perft_bench" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 5 >/dev/null
  "$train/perft_bench" "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" 4 >/dev/null
  touch "$stamp"
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTORVO_PROFILE=use -DTORVO_PROFILE_DIR="$profile" >/dev/null
cmake --build build/release -j "$jobs"

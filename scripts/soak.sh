#!/usr/bin/env bash
# Soak run (not part of the tests): many games of Torvo against phalanx under
# the xboard interface at 40 moves in 30 seconds, from varied openings, each
# opening played with both colours. Reports every game, the terminations
# (illegal moves, time forfeits, engines lost) and Torvo's score.
#
#   scripts/soak.sh [torvo binary] [games] [parallel matches] [fen file] [protocol]
#
# protocol: xboard (the default) or uci (Torvo in UCI mode behind polyglot).
# Defaults: build/release/torvo, 50 games, a third of the cores; SOAK_MPS and
# SOAK_TC set another control (for example 40 and 0:15). Without a
# FEN file the openings of scripts/openings.txt are used (made into positions by Torvo
# itself); a FEN file, one position a line, replaces them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
torvo=$(readlink -f "${1:-$here/../build/release/torvo}")
games=${2:-50}
jobs=${3:-$(( $(nproc) / 3 > 0 ? $(nproc) / 3 : 1 ))}
fen_file=${4:-}
protocol=${5:-xboard}
mps=${SOAK_MPS:-40}
tc=${SOAK_TC:-0:30}

work=$(mktemp -d /tmp/torvo-soak-XXXXXX)
echo "soak: $games games, $jobs at a time, $mps moves in $tc, $protocol, work in $work"
# Copies, so that a rebuild or an edit during the soak changes nothing.
cp "$torvo" "$work/torvo"
cp "$here/xboard_match.sh" "$work/xboard_match.sh"
[ -f "$(dirname "$torvo")/book.bin" ] && cp "$(dirname "$torvo")/book.bin" "$work/book.bin"
torvo="$work/torvo"

if [ -z "$fen_file" ]; then
  fen_file="$work/openings.fen"
  "$here/opening_fens.sh" "$torvo" "$here/openings.txt" "$fen_file" "$work/fens" || exit 1
fi

# The positions, repeated as needed, each dealt to one match as a pair of
# games.
mapfile -t positions < <(grep -v '^\s*$' "$fen_file")
if [ ${#positions[@]} -eq 0 ]; then
  echo "no positions in $fen_file"
  exit 1
fi
pairs=$(( (games + 1) / 2 ))
for ((j = 0; j < jobs; ++j)); do : >"$work/shard$j.fen"; done
for ((p = 0; p < pairs; ++p)); do
  echo "${positions[$(( p % ${#positions[@]} ))]}" >>"$work/shard$(( p % jobs )).fen"
done

pids=()
for ((j = 0; j < jobs; ++j)); do
  n=$(( $(wc -l <"$work/shard$j.fen") * 2 ))
  [ "$n" -eq 0 ] && continue
  "$work/xboard_match.sh" "$torvo" "$n" "$mps" "$tc" -1 "$work/match$j" "$work/shard$j.fen" "$protocol" \
    >"$work/match$j.txt" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

cat "$work"/match*.txt | grep '^game ' | nl -w3 -s'. '
cat "$work"/match*.txt | grep -E '^(xboard ended|no games)' || true
cat "$work"/match*.txt | grep '^games: ' | awk '
  { played += $2; score += $6; illegal += $10; forfeits += $13; lost += $16; unfinished += $18 }
  END {
    printf "\nTotal: %d games, Torvo scored %.1f (%.1f%%); illegal moves %d, time forfeits %d, engines lost %d, unfinished %d\n",
           played, score, played ? 100 * score / played : 0, illegal, forfeits, lost, unfinished
  }'
cat "$work"/match*.txt | grep '^game ' | sed 's/.*(Torvo [A-Za-z]*) //; s/ ok$//; s/ PROBLEM.*//' | sort | uniq -c |
  sort -rn | sed 's/^/  ending: /'
echo "games saved in $work/match*/games.pgn"

#!/usr/bin/env bash
# Turns opening move lists (one line of moves from the initial position per
# line; blank and # lines skipped) into FEN positions, one a line, played out
# by Torvo itself in force mode. Shared by the soak scripts.
#
#   opening_fens.sh <torvo binary> <openings file> <output fen file> <scratch dir>
#
# Ends with status 1, naming the opening, when Torvo did not read one.
set -uo pipefail

torvo=$(readlink -f "$1")
openings_file=$2
out=$3
scratch=$4

mapfile -t openings < <(grep -v '^\s*\(#\|$\)' "$openings_file")
mkdir -p "$scratch"
script=""
for i in "${!openings[@]}"; do
  script+="new"$'\n'"force"$'\n'
  for move in ${openings[$i]}; do script+="$move"$'\n'; done
  script+="savefen $i"$'\n'
done
(cd "$scratch" && printf '%squit\n' "$script" | TORVO_SPEED_TEST=5 "$torvo" -xlog >/dev/null 2>&1)
: >"$out"
for i in "${!openings[@]}"; do
  if [ ! -s "$scratch/$i.fen" ]; then
    echo "opening $i (${openings[$i]}) was not read"
    exit 1
  fi
  head -1 "$scratch/$i.fen" >>"$out"
done

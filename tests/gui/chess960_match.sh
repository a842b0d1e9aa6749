#!/usr/bin/env bash
# Two games of Chess960 under xboard (variant fischerandom), Torvo against
# itself, from one start with the colours exchanged: the start is the one
# of CHESS960_START (0-959), else one Torvo's new960 command draws at
# random; the number is printed so that a failed run can be repeated. The
# games must finish without an illegal move, a time loss or a lost engine.
#   chess960_match.sh <torvo binary> <work dir>
set -uo pipefail
torvo=$(readlink -f "$1") work=$2
rm -rf "$work"
mkdir -p "$work"
start=${CHESS960_START:-random}
# Run in the work directory, where Torvo's log goes.
(cd "$work" && printf 'new960 %s\nsavefen start.fen\nquit\n' "$start" | "$torvo" >new960.out 2>&1)
number=$(sed -n 's/.*Chess960 start position \([0-9]*\).*/\1/p' "$work/new960.out" | head -1)
if [ -z "$number" ] || [ ! -s "$work/start.fen" ]; then
  echo "FAILED: new960 $start set no start"
  cat "$work/new960.out"
  exit 1
fi
echo "Chess960 start $number: $(cat "$work/start.fen")"
XBOARD_MATCH_VARIANT=fischerandom OPPONENT="$torvo" \
  "$(dirname "$0")/../../scripts/xboard_match.sh" "$torvo" 2 40 0:20 -1 "$work/match" "$work/start.fen"

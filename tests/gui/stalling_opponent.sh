#!/usr/bin/env bash
# phalanx behind a filter that, the first time it is run with a marker
# file, swallows everything from the start of the second game on: it never
# answers xboard's ping, so the game never starts and no clock runs, as
# when phalanx itself now and then hangs. Later runs pass every line
# through.
#   stalling_opponent.sh <marker file>
marker=$1
stall=true
[ -e "$marker" ] && stall=false
: >"$marker"
# xboard interrupts its engine with SIGINT; the filter must survive it.
trap "" INT
coproc PHALANX { exec /usr/games/phalanx -l-; }
# Copies of the pipe ends: a background job does not inherit the coproc's own.
exec 3<&"${PHALANX[0]}" 4>&"${PHALANX[1]}"
cat <&3 &
games=0
blocked=false
while IFS= read -r line; do
  [ "$line" = new ] && games=$((games + 1))
  if $stall && [ "$games" -ge 2 ]; then blocked=true; fi
  if $blocked && [ "$line" != quit ]; then continue; fi
  printf '%s\n' "$line" >&4
  [ "$line" = quit ] && break
done
wait

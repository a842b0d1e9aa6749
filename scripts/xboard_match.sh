#!/usr/bin/env bash
# Plays Torvo against phalanx (or the engine in $OPPONENT) under the xboard interface on a virtual X
# display and checks the games xboard saved: every game finished with a
# proper result, no illegal move, no loss on time, no engine that died or
# disconnected. Shared by the GUI tests (2 games) and the soak (scripts/soak.sh).
#
#   xboard_match.sh <torvo binary> <games> <moves per control> <minutes:seconds>
#                   <increment seconds, -1 for none> <work dir> [fen file]
#                   [protocol: xboard (default) or uci]
#
# With uci, Torvo runs in UCI mode behind polyglot, which speaks Xboard to
# xboard and UCI to Torvo.
#
# xboard calls the flag: a side whose clock runs out loses on time.
# OPPONENT, when set, is the opponent's command line (an Xboard engine).
# XBOARD_MATCH_VARIANT=fischerandom plays Chess960 (from the FEN file's
# starts, else from xboard's own random ones).
# Both engines ponder unless XBOARD_MATCH_PONDER=0 (then each match needs one core).
# With a FEN file (one position a line), each position is played twice with
# the colours exchanged: games 1 and 2 from line 1, games 3 and 4 from line 2. Prints one line per game and a
# summary; the exit status is 0 only when every game passed.
set -uo pipefail

torvo=$(readlink -f "$1")
games=$2
mps=$3
tc=$4
inc=$5
work=$6
fens=${7:-}
ponder=true
[ "${XBOARD_MATCH_PONDER:-1}" = 0 ] && ponder=false
protocol=${8:-xboard}

opponent=${OPPONENT:-/usr/games/phalanx -l-}
tools=(/usr/games/xboard "${opponent%% *}" xvfb-run)
[ "$protocol" = uci ] && tools+=(/usr/games/polyglot)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/install-deps.sh installs it)"
    exit 1
  fi
done

[ -n "$work" ] || exit 2
mkdir -p "$work"
pgn="$work/games.pgn"

# The default opening book beside the program, when it was built.
engine_command="$torvo"
if [ -f "$(dirname "$torvo")/book.bin" ]; then
  engine_command="$torvo -book $(dirname "$torvo")/book.bin"
fi
case "$protocol" in
  xboard) ;;
  uci)
    # polyglot reads the engine command from its settings file, which spares
    # the quoting of a command inside a command.
    cat >"$work/polyglot.ini" <<INI
[PolyGlot]
EngineDir = $work/torvo
EngineCommand = $engine_command -uci -log on
Log = true
LogFile = $work/polyglot.log
[Engine]
INI
    engine_command="/usr/games/polyglot $work/polyglot.ini"
    ;;
  *)
    echo "unknown protocol $protocol"
    exit 2
    ;;
esac

position_args=()
if [ -n "$fens" ]; then
  position_args=(-loadPositionFile "$(readlink -f "$fens")" -loadPositionIndex -2)
fi
variant_args=()
if [ -n "${XBOARD_MATCH_VARIANT:-}" ]; then
  variant_args=(-variant "$XBOARD_MATCH_VARIANT")
fi

# A bound on the whole match: per game twice what the two clocks give over
# three periods or 120 increments, plus start-up.
base=$(( 10#${tc%%:*} * 60 + 10#${tc##*:} ))
per_move=$(awk -v i="$inc" 'BEGIN { print (i > 0) ? int(i + 0.999) : 0 }')
seconds_per_game=$(( 2 * 2 * (3 * base + 120 * per_move) ))
bound=$(( games * seconds_per_game + 120 ))

# A match stalls when nothing passes between xboard and the engines for
# longer than any one move can take (the base time and two increments, plus
# the pause between games). Some opponents, phalanx among them, now and then
# never answer a go; that is their fault, not Torvo's, so a match whose
# opponent stalled is played again from the start, up to
# XBOARD_MATCH_REPLAYS times (default 1). A stall on Torvo's move fails.
stall_limit=$(( base + 2 * per_move + 20 ))
replays=${XBOARD_MATCH_REPLAYS:-1}
debug="$work/xboard.debug"

# Which engine the match was waiting for when it stalled: one that left a
# ping unanswered; else the one that did not make the last move of the
# current game; else, before the game's first move, the one last told to go.
# Prints torvo, opponent or unknown.
stalled_engine() {
  awk '
    function who(e) { return e == "first" ? "torvo" : "opponent" }
    /^[0-9]+ >(first |second): new$/ { last_move = ""; last_go = "" }
    /^[0-9]+ <first : move / { last_move = "first" }
    /^[0-9]+ <second: move / { last_move = "second" }
    /^[0-9]+ >first : go$/ { last_go = "first" }
    /^[0-9]+ >second: go$/ { last_go = "second" }
    /^[0-9]+ >first : ping / { ping["first"] = $NF }
    /^[0-9]+ >second: ping / { ping["second"] = $NF }
    /^[0-9]+ <first : pong / { if ($NF == ping["first"]) ping["first"] = "" }
    /^[0-9]+ <second: pong / { if ($NF == ping["second"]) ping["second"] = "" }
    END {
      if (ping["first"] != "" && ping["second"] == "") print who("first")
      else if (ping["second"] != "" && ping["first"] == "") print who("second")
      else if (last_move != "") print who(last_move == "first" ? "second" : "first")
      else if (last_go != "") print who(last_go)
      else print "unknown"
    }' "$debug"
}

# Runs xboard once; sets status (124: the time bound ran out) and stalled
# (empty, or the engine that owed a move when the match stalled).
run_xboard() {
  rm -rf "$work/home" "$work/torvo" "$work/opponent" "$work/polyglot.log" "$pgn" "$debug"
  mkdir -p "$work/home" "$work/torvo" "$work/opponent"
  : >"$debug"
  # xboard keeps its settings in $HOME; a private empty one keeps the run
  # clean. The engines get their own directories for their logs. setsid
  # gives the run a process group of its own, so that a stalled match can
  # be ended with every engine in it.
  HOME="$work/home" setsid timeout -k 10 "$bound" xvfb-run -a -s "-screen 0 1024x768x24" \
    /usr/games/xboard \
    -fcp "$engine_command" -fd "$work/torvo" \
    -scp "$opponent" -sd "$work/opponent" \
    -matchMode true -matchGames "$games" -ponderNextMove "$ponder" \
    -mps "$mps" -tc "$tc" -inc "$inc" -autoCallFlag true \
    "${position_args[@]}" "${variant_args[@]}" \
    -saveGameFile "$pgn" \
    -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
    -autoInstall "" -debugMode true -nameOfDebugFile "$debug" \
    >"$work/xboard.out" 2>&1 &
  local pid=$! size=-1 quiet=0
  stalled=""
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    local now_size
    now_size=$(stat -c %s "$debug" 2>/dev/null || echo 0)
    if [ "$now_size" != "$size" ]; then
      size=$now_size
      quiet=0
    elif (( ++quiet > stall_limit )); then
      stalled=$(stalled_engine)
      kill -TERM -- "-$pid" 2>/dev/null
      sleep 2
      kill -KILL -- "-$pid" 2>/dev/null
      break
    fi
  done
  wait "$pid"
  status=$?
}

attempt=0
while :; do
  run_xboard
  [ -z "$stalled" ] && break
  echo "the match stalled for ${stall_limit}s with the $stalled to move"
  if [ "$stalled" != opponent ] || [ "$attempt" -ge "$replays" ]; then
    exit 1
  fi
  attempt=$((attempt + 1))
  echo "the opponent never answered: the match is played again (replay $attempt of $replays)"
done
if [ "$status" -ne 0 ]; then
  echo "xboard ended with status $status (124: the time bound of ${bound}s ran out)"
fi

if [ ! -s "$pgn" ]; then
  echo "no games saved"
  exit 1
fi

# One record per game: the tags, then the move text with the result.
awk -v games="$games" '
  function finish() {
    if (!in_game) return
    n++
    torvo_white = (white ~ /Torvo/)
    problem = ""
    if (result !~ /^(1-0|0-1|1\/2-1\/2)$/) problem = problem " unfinished"
    text = tolower(moves)
    if (text ~ /illegal/) problem = problem " illegal-move"
    if (text ~ /on time|time forfeit|forfeits/) problem = problem " time-forfeit"
    if (text ~ /exit|disconnect|connection|terminat|crash|died|killed/) problem = problem " engine-lost"
    if (text ~ /false .*claim/) problem = problem " false-claim"
    if (result == "1-0") score = torvo_white ? 1 : 0
    else if (result == "0-1") score = torvo_white ? 0 : 1
    else if (result == "1/2-1/2") score = 0.5
    else score = 0
    total += score
    ending = ""
    if (match(moves, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
      ending = substr(moves, RSTART, RLENGTH)
      sub(/ *(1-0|0-1|1\/2-1\/2|\*) *$/, "", ending)
    }
    printf "game %d: %s (Torvo %s) %s %s%s\n", n, result, torvo_white ? "White" : "Black", ending,
           problem == "" ? "ok" : "PROBLEM:", problem
    if (problem != "") bad++
    if (index(problem, "illegal")) illegal++
    if (index(problem, "time")) forfeits++
    if (index(problem, "engine-lost")) lost++
    if (index(problem, "unfinished")) unfinished++
    in_game = 0; moves = ""
  }
  /^\[Event / { finish(); in_game = 1 }
  /^\[White / { white = $0 }
  /^\[Result / { result = $2; gsub(/"|\]/, "", result) }
  !/^\[/ { moves = moves " " $0 }
  END {
    finish()
    printf "games: %d of %d, score %.1f (%.0f%%), illegal moves %d, time forfeits %d, engines lost %d, unfinished %d\n",
           n, games, total, n ? 100 * total / n : 0, illegal, forfeits, lost, unfinished
    exit (n == games && bad == 0) ? 0 : 1
  }' "$pgn"
games_ok=$?

if [ "$protocol" = uci ]; then
  # Under UCI the games end in polyglot, not in Torvo: its log must show
  # searches and no line it had to ignore.
  searches=$(cat "$work"/torvo/torvolog.* 2>/dev/null | grep -c "UCI answer: bestmove" || true)
  ignored=$(cat "$work"/torvo/torvolog.* 2>/dev/null | grep -c "UCI- ignored" || true)
  echo "Torvo's log: $searches bestmoves, $ignored ignored lines"
  if [ "$games_ok" -ne 0 ] || [ "$status" -ne 0 ] || [ "$searches" -eq 0 ] || [ "$ignored" -ne 0 ]; then
    exit 1
  fi
  exit 0
fi

# Torvo's own side: it must have survived the whole match and recorded
# every game in its log.
recorded=$(cat "$work"/torvo/torvolog.* 2>/dev/null | grep -c -- "--START PGN" || true)
errors=$(cat "$work"/torvo/torvolog.* 2>/dev/null | grep -c "ERROR- The search returned no legal move" || true)
echo "Torvo's log: $recorded games recorded, $errors search errors"
if [ "$games_ok" -ne 0 ] || [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$recorded" -lt "$games" ]; then
  exit 1
fi
exit 0

#!/usr/bin/env bash
# xboard opens analysis of the initial position with Torvo showing two
# lines (the `multipv 2` command in the engine's start-up commands): every
# depth the engine posts gets two thinking lines with different first moves,
# the better score first, and xboard accepts the exclude feature.
#   analysis_lines_test.sh <torvo binary> <work dir>
set -uo pipefail
torvo=$(readlink -f "$1") work=$2
for tool in /usr/games/xboard xvfb-run; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/home" "$work/torvo"
debug="$work/xboard.debug"
fail() { echo "FAILED: $*"; exit 1; }

# Analysis runs until xboard is ended: the time bound ends it (status 124).
HOME="$work/home" timeout -k 10 "${ANALYSIS_SECONDS:-25}" xvfb-run -a -s "-screen 0 1024x768x24" \
  /usr/games/xboard -fcp "$torvo -xbook" -fd "$work/torvo" -initialMode Analysis \
  -firstInitString $'new\nrandom\nmultipv 2\n' \
  -popupExitMessage false -saveSettingsOnExit false -autoInstall "" \
  -debugMode true -nameOfDebugFile "$debug" >"$work/xboard.out" 2>&1
status=$?
[ "$status" -eq 124 ] || fail "xboard ended with status $status before its time (see $work/xboard.out)"
grep -q '^[0-9]* >first : accepted exclude$' "$debug" || fail "xboard did not accept the exclude feature"
grep -q '^[0-9]* >first : analyze$' "$debug" || fail "xboard never started the analysis"

# The thinking lines: depth score time nodes line.
awk '
  $2 == "<first" && $4 ~ /^[0-9]+$/ && $5 ~ /^-?[0-9]+$/ && $6 ~ /^[0-9]+$/ && $7 ~ /^[0-9]+$/ {
    d = $4; n = ++count[d]
    first[d, n] = ($8 ~ /^[0-9]+\.$/) ? $9 : $8
    score[d, n] = $5
    if (d > deepest) deepest = d
  }
  END {
    if (deepest < 6) { print "FAILED: the analysis reached depth " deepest " only"; exit 1 }
    # The deepest depth may have been cut short by the end.
    for (d = 2; d < deepest; d++) {
      if (count[d] != 2) { print "FAILED: depth " d " has " count[d] " lines"; exit 1 }
      if (first[d, 1] == first[d, 2]) { print "FAILED: both lines of depth " d " begin with " first[d, 1]; exit 1 }
      if (score[d, 1] < score[d, 2]) { print "FAILED: the lines of depth " d " are not best first"; exit 1 }
    }
    print "two lines a depth from 2 to " deepest - 1
  }' "$debug" || exit 1
echo passed

#!/usr/bin/env bash
# Prints the tests of the last ctest run in a build directory that were
# skipped, each with the reason it gave, so that a skip is seen in the
# test command's output (ctest's summary names them without a reason).
#
# Usage: scripts/skipped-tests.sh <build dir>
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; grab = 0 }
  /: Skipped$/ { grab = 1; next }
  grab && /^\[  SKIPPED \]/ { grab = 0 }
  grab { reason = reason (reason == "" ? "" : " ") $0 }
  /^Test Pass Reason:/ { pass_reason = 1; next }
  pass_reason { pass_reason = 0; if ($0 ~ /^Skip regular expression/) skipped[++n] = name ": " reason }
  END {
    if (n == 0) exit
    printf "Skipped in %s: %d test%s\n", dir, n, n == 1 ? "" : "s"
    for (i = 1; i <= n; ++i) printf "  %s\n", skipped[i]
  }' dir="$1" "$log"

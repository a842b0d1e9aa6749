#!/usr/bin/env bash
# The layer check (cmake/check_layers.cmake) on small source trees: a clean
# tree passes; an engine file that reaches the console by a relative path or
# by a path from src/, a base file that includes the engine and a tablebase
# kit that includes the engine each fail, naming the line. The real tree
# passes too.
set -euo pipefail
source_dir=$1
check=$source_dir/cmake/check_layers.cmake
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree with one file in each layer and in the console.
make_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/src/"{base,engine,tablebase,console}
  echo '#pragma once' >"$scratch/tree/src/base/output.h"
  echo '#pragma once' >"$scratch/tree/src/tablebase/kit.h"
  printf '#include "../base/output.h"\n#include "../tablebase/kit.h"\n#include "search.h"\n' \
    >"$scratch/tree/src/engine/think.cpp"
  echo '#pragma once' >"$scratch/tree/src/engine/search.h"
  printf '#include "engine/search.h"\n#include "base/output.h"\n' >"$scratch/tree/src/console/uci.cpp"
  echo '#pragma once' >"$scratch/tree/src/console/uci.h"
}

# expect NAME pass|fail [FILE LINE]: adds LINE to FILE of a fresh tree, runs
# the check, and compares its outcome; a failure must name FILE.
expect() {
  local name=$1 outcome=$2 file=${3:-} line=${4:-}
  make_tree
  [ -n "$file" ] && echo "$line" >>"$scratch/tree/$file"
  local status=0
  cmake -DSOURCE_DIR="$scratch/tree" -P "$check" >"$scratch/out" 2>&1 || status=$?
  if [ "$outcome" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL $name: the check refused a sound tree:"; cat "$scratch/out"; failures=$((failures + 1))
  elif [ "$outcome" = fail ] && { [ $status -eq 0 ] || ! grep -q "$file" "$scratch/out"; }; then
    echo "FAIL $name: the check let through or did not name $file:"; cat "$scratch/out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect "sound tree" pass
expect "console includes anything" pass src/console/uci.cpp '#include "engine/search.h"'
expect "engine climbs into the console" fail src/engine/think.cpp '#include "../console/uci.h"'
expect "engine names the console from src/" fail src/engine/think.cpp '#include "console/uci.h"'
expect "engine header climbs into the console" fail src/engine/search.h '#include "../console/uci.h"'
expect "base includes the engine" fail src/base/output.h '#include "../engine/search.h"'
expect "tablebase kit includes the engine" fail src/tablebase/kit.h '#include "../engine/search.h"'
expect "engine reaches outside src" fail src/engine/think.cpp '#include "../../tests/e2e.h"'

if cmake -DSOURCE_DIR="$source_dir" -P "$check" >"$scratch/out" 2>&1; then
  echo "ok   the source tree"
else
  echo "FAIL the source tree:"; cat "$scratch/out"; failures=$((failures + 1))
fi
[ $failures -eq 0 ]

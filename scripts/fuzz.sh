#!/usr/bin/env bash
# Runs every fuzz target of a clang fuzz build for a bounded time, a few at
# a time, each over a working copy of its committed corpus (new inputs land
# in the build directory, not in the repository). Fails when any target
# reports a crash, a hang, a leak or a sanitizer error.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]
#
# Findings (crash-*, timeout-*, leak-*, oom-* files) and each target's log
# are left in BUILD_DIR/fuzz-runs/<target>/.
set -u
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]}" && pwd) || exit 2
seconds=${2:-60}
parallel=${3:-4}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
corpus_root=$source_dir/tests/fuzz/corpus
runs=$build/fuzz-runs
targets=$(ls "$corpus_root")

# Inputs stay short so that a run tries many of them: a command stream of a
# few kilobytes already runs hundreds of commands. The text book reader gets
# room for lines beyond its own line-length limit.
max_len() {
  case $1 in
    book_text) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local name=$1 dir=$runs/$1
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/work"
  cp "$corpus_root/$name"/* "$dir/corpus/" 2>/dev/null
  # The targets write scratch files and whatever files the commands name;
  # they run inside their own working directory.
  (cd "$dir/work" && "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
     -max_len="$(max_len "$name")" -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1)
  local status=$?
  local execs corpus
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
  corpus=$(ls "$dir/corpus" | wc -l)
  local findings
  findings=$(ls "$dir" | grep -E '^(crash|timeout|leak|oom|slow-unit)-' | wc -l)
  printf '%-10s status %d  executions %s  corpus %s  findings %s\n' "$name" "$status" "${execs:-?}" "$corpus" \
    "$findings"
  [ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
}

failed=0
pids=()
names=()
for name in $targets; do
  if [ ! -x "$build/${name}_fuzz" ]; then
    echo "missing fuzz target $build/${name}_fuzz" >&2
    failed=1
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz target ${names[$i]} failed: see $runs/${names[$i]}/log" >&2
    failed=1
  fi
done
exit $failed

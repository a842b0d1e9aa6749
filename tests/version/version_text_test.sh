#!/usr/bin/env bash
# The version text that cmake/write_version.cmake derives from histories of
# every shape: no git checkout, commits without a tag, uncommitted changes,
# a tag, commits after it, and a tag that is no version; and the generated
# file left untouched when the text is unchanged.
#
# Usage: version_text_test.sh <source dir>
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir "$repo"
failures=0

version() {
  cmake -DSOURCE_DIR="$repo" -DFALLBACK=0.1 -DOUTPUT="$work/version.cpp" -P "$source_dir/cmake/write_version.cmake"
  sed -n 's/^const char\* const version_text = "\(.*\)";$/\1/p' "$work/version.cpp"
}

expect() {
  local pattern=$1 what=$2 got
  got=$(version)
  if [[ "$got" =~ ^$pattern$ ]]; then
    echo "ok: $what: $got"
  else
    echo "FAILED: $what: got \"$got\", expected /^$pattern\$/"
    failures=$((failures + 1))
  fi
}

git_() { git -C "$repo" -c user.name=t -c user.email=t@t -c commit.gpgsign=false -c tag.gpgsign=false "$@" >/dev/null; }
commit() { echo "$1" >>"$repo/file"; git_ add file; git_ commit -q -m "$1"; }

expect '0\.1' "outside a git checkout"
git_ init -q
commit one
expect '0\.1\+1\.g[0-9a-f]{7}' "one commit, no tag"
commit two
hash=$(git -C "$repo" rev-parse --short=7 HEAD)
expect "0\\.1\\+2\\.g$hash" "two commits, no tag"
echo edit >>"$repo/file"
expect "0\\.1\\+2\\.g$hash\\.dirty" "uncommitted change"
git_ commit -q -a -m three
git_ tag v1.2
expect '1\.2' "on the tag v1.2"
before=$(stat -c %y "$work/version.cpp")
sleep 1.1
expect '1\.2' "the same text again"
after=$(stat -c %y "$work/version.cpp")
if [ "$before" != "$after" ]; then
  echo "FAILED: the unchanged version file was rewritten"
  failures=$((failures + 1))
fi
commit four
expect '1\.2\+1\.g[0-9a-f]{7}' "one commit after v1.2"
git_ tag not-a-version
commit five
expect '1\.2\+2\.g[0-9a-f]{7}' "a tag that is no version is passed over"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Removes what `make install` puts under PREFIX (and $DESTDIR): the build
# installs into a scratch directory first, which lists its files exactly,
# then each of them is removed from the real place, and Torvo's own data
# directory with them. Shared directories (games, plugins, man6) stay.
#
# Usage: DESTDIR=... scripts/uninstall.sh <build dir> <prefix>
set -euo pipefail
build=$1
prefix=$2
if [ ! -f "$build/cmake_install.cmake" ]; then
  echo "uninstall: $build is not configured; build it first (make install does)" >&2
  exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$scratch" && find . -type f -o -type l) | while read -r file; do
  target="${DESTDIR:-}${file#.}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f "$target"
    echo "Removed: $target"
  fi
done
rmdir "${DESTDIR:-}$prefix/share/games/torvo" 2>/dev/null || true

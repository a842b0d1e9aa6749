#!/usr/bin/env bash
# The installation check of the test command: `make install` into a scratch
# directory, the installed files checked by build/release/torvo_install_tests,
# then `make uninstall`, which must leave no file behind.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/usr/local  # make install's default
make --no-print-directory install DESTDIR="$root"
# The checks, built from the same sources as what was installed.
cmake --build build/release -j "${JOBS:-4}" --target torvo_install_tests >/dev/null
TORVO_INSTALL_ROOT="$root" TORVO_INSTALL_PREFIX="$prefix" build/release/torvo_install_tests
make --no-print-directory uninstall DESTDIR="$root" >/dev/null
left=$(find "$root" -type f -o -type l)
if [ -n "$left" ]; then
  echo "make uninstall left files behind:"
  echo "$left"
  exit 1
fi
echo "Install check passed: make install puts every file where the manual page says; make uninstall removes them."

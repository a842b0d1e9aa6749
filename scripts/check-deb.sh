#!/usr/bin/env bash
# Builds the Debian package (make deb) and checks it: its fields and
# dependencies (dpkg-deb -I), its files (dpkg-deb -c), a binary free of
# instructions beyond the portable level, then installs it with apt on this
# machine, runs the installed program from another directory, lets xboard
# find it through the plugin file, and removes it again, which must leave
# /usr and /etc as they were. Needs root (it installs the package), so it is
# not part of the test command.
#
# Usage: scripts/check-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb: run as root (it installs and removes the package)" >&2
  exit 2
fi
if dpkg-query -W -f='${Status}' torvo 2>/dev/null | grep -q "install ok installed"; then
  echo "check-deb: a torvo package is installed already; remove it first" >&2
  exit 2
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

make --no-print-directory deb
deb=$(ls build/torvo_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
echo
echo "== dpkg-deb -I $deb"
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvo ] && pass "Package: torvo" || fail "Package is $(field Package)"
[ "$(basename "$deb")" = "torvo_${version}_amd64.deb" ] && pass "file name torvo_VERSION_amd64.deb" ||
  fail "file name $(basename "$deb")"
[[ "$version" =~ ^[0-9][0-9A-Za-z.+~]*$ ]] && pass "Version: $version" || fail "Version $version"
[ "$(field Architecture)" = amd64 ] && pass "Architecture: amd64" || fail "Architecture $(field Architecture)"
[ "$(field Section)" = games ] && pass "Section: games" || fail "Section $(field Section)"
[ -n "$(field Maintainer)" ] && pass "Maintainer set" || fail "no Maintainer"
for dep in libc6 libstdc++6; do
  [[ "$(field Depends)" == *"$dep"* ]] && pass "Depends on $dep" || fail "Depends lacks $dep: $(field Depends)"
done
[ "$(field Recommends)" = "libgaviotatb1, libfathom1" ] && pass "Recommends: the tablebase libraries" ||
  fail "Recommends $(field Recommends)"

echo
echo "== dpkg-deb -c $deb"
dpkg-deb -c "$deb"
expected="./usr/games/torvo
./usr/share/games/plugins/logos/torvo.png
./usr/share/games/plugins/xboard/torvo.eng
./usr/share/games/torvo/book.bin
./usr/share/man/man6/torvo.6.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] && pass "the package holds exactly the five files" || fail "files: $files"

# The package's program is the portable build: no AVX, AVX-512 or BMI
# instructions (x86-64-v2 allows SSE4.2 and POPCNT; objdump shows the
# compiler's "rep bsf" as tzcnt, which older processors run as bsf).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
wide=$(objdump -d --no-show-raw-insn "$scratch/root/usr/games/torvo" |
  grep -cE '%[yz]mm|[[:space:]](pext|pdep|shlx|shrx|sarx|rorx|andn|bzhi|blsr|blsi|lzcnt|mulx)[[:space:]]' || true)
[ "$wide" -eq 0 ] && pass "no instruction beyond x86-64-v2 in the program" || fail "$wide instructions beyond x86-64-v2"

echo
echo "== install"
snapshot() { find /usr /etc -xdev 2>/dev/null | sort; }
snapshot >"$scratch/before"
# An xboard user whose settings were saved after the package was built but
# before it was installed.
home="$scratch/xboard-home"
mkdir "$home"
echo >"$home/.xboardrc"
sleep 1.1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >"$scratch/apt-install.log" 2>&1 ||
  { cat "$scratch/apt-install.log"; fail "apt-get install ./$deb"; }
dpkg-query -W -f='${Status}\n' torvo | grep -q "install ok installed" && pass "installed with apt" ||
  fail "not installed"
[ "$(/usr/games/torvo --version)" = "Torvo $version" ] && pass "torvo --version: Torvo $version" ||
  fail "torvo --version: $(/usr/games/torvo --version)"
mkdir "$scratch/elsewhere"
out=$(cd "$scratch/elsewhere" && printf 'bk\nquit\n' | TORVO_SPEED_TEST=5 HOME="$scratch/elsewhere" /usr/games/torvo -xlog)
[[ "$out" == *'Opening book: "/usr/share/games/torvo/book.bin"'* ]] && pass "the installed program finds its book" ||
  fail "book not found: $out"
/usr/games/torvo bench 4 | tail -1 | grep -qE '^[0-9]+ nodes [0-9]+ nps$' && pass "torvo bench 4 prints N nodes M nps" ||
  fail "torvo bench"
[ "$(man -w torvo 2>/dev/null)" = /usr/share/man/man6/torvo.6.gz ] && pass "man torvo finds the page" ||
  fail "man -w torvo: $(man -w torvo 2>&1)"
# xboard adds the engines whose plugin files are newer than the user's
# settings file to its engine list at start-up; the postinst gave the plugin
# file the time of the installation.
[ /usr/share/games/plugins/xboard/torvo.eng -nt "$home/.xboardrc" ] &&
  pass "the plugin file is newer than settings saved before the installation" ||
  fail "the plugin file keeps the package's time"
if [ -x /usr/games/xboard ] && command -v xvfb-run >/dev/null; then
  HOME=$home timeout 60 xvfb-run -a bash -c "cd '$home'; /usr/games/xboard -ini '$home/.xboardrc' \
    -noChessProgram true -popupExitMessage false & pid=\$!; sleep 8; kill \$pid; wait" >/dev/null 2>&1 || true
  sed -n '/^-firstChessProgramNames {/,/^}/p' "$home/.xboardrc" | grep -qx "/usr/games/torvo" &&
    pass "xboard's engine list offers /usr/games/torvo" || fail "xboard did not list Torvo"
else
  fail "xboard or xvfb-run is missing"
fi

echo
echo "== remove"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq torvo >"$scratch/apt-remove.log" 2>&1 ||
  { cat "$scratch/apt-remove.log"; fail "apt-get remove --purge torvo"; }
dpkg-query -W -f='${Status}' torvo 2>/dev/null | grep -q "install ok installed" && fail "still installed" ||
  pass "removed and purged"
snapshot >"$scratch/after"
if diff "$scratch/before" "$scratch/after" >"$scratch/diff"; then
  pass "/usr and /etc hold the same paths as before the installation"
else
  fail "left behind or changed:"
  cat "$scratch/diff"
fi

echo
if [ "$failures" -eq 0 ]; then
  echo "The package $deb passed every check."
else
  echo "$failures check(s) failed."
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages that building and testing need and that are
# missing on this machine (with sudo when not root). Extra groups on the
# command line add the packages of `make fuzz` (fuzz), of the soak (soak)
# and of `make deb` (deb: the package tools CPack calls).
set -euo pipefail

packages=(g++ cmake make libgtest-dev gaviotatb libgaviotatb-dev libfathom-dev
          xboard xvfb xauth xfonts-base phalanx polyglot chromium zlib1g-dev)
for group in "$@"; do
  case $group in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    soak) packages+=(fairymax) ;;
    deb) packages+=(dpkg-dev file) ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"

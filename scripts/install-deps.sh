#!/usr/bin/env bash
# Installs the Debian packages that one use of the tree needs, when any is
# missing. Run as root (or with sudo) on Debian 12.
#
#   scripts/install-deps.sh demo    the host and the plug-ins (scripts/demo.sh)
#   scripts/install-deps.sh tests   that, and what the tests, benchmarks and fuzzers build with
#   scripts/install-deps.sh [all]   that, and matplotlib for the benchmarks' chart
#
# It prints one line: what it installs (the apt log is kept in a file and
# shown only when the install fails), or nothing when everything is there.
set -euo pipefail

demo=(build-essential binutils cmake libxml2-dev nlohmann-json3-dev libcli11-dev)
tests=("${demo[@]}" pkg-config python3 file libgtest-dev libgmock-dev googletest libbenchmark-dev libxml2-utils
       clang libclang-rt-14-dev)
all=("${tests[@]}" python3-matplotlib)

case "${1:-all}" in
  demo) packages=("${demo[@]}") ;;
  tests) packages=("${tests[@]}") ;;
  all) packages=("${all[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [demo|tests|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
log="$(mktemp "${TMPDIR:-/tmp}/quarnel-apt.XXXXXX.log")"
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"${log}" 2>&1; then
  tail -n 30 "${log}" >&2
  echo "The packages could not be installed; the whole log: ${log}" >&2
  exit 1
fi
rm -f "${log}"

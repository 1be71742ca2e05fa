#!/usr/bin/env bash
# Installs what is missing and runs every test: the demo as the README shows
# it (its output kept in build/demo-output.txt, which the documentation test
# checks), the default build with its tests, the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer) with its tests, then each
# libFuzzer target for a bounded time (QUARNEL_FUZZ_SECONDS, default 60).
# Each stage ends with its time.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_started=${SECONDS}
stage_done() {
  echo "== $1: $((SECONDS - stage_started)) s (the test command so far: ${SECONDS} s)"
  stage_started=${SECONDS}
}

echo "== packages"
scripts/install-deps.sh tests
stage_done packages

mkdir -p build
scripts/demo.sh 2>&1 | tee build/demo-output.txt
scripts/demo.sh large >build/demo-large-output.txt 2>&1 || { tail -n 40 build/demo-large-output.txt; exit 1; }
stage_done demo

echo "== default: configure and build"
cmake --preset default && cmake --build --preset default
stage_done "default build"
echo "== default: test"
ctest --preset default
stage_done "default tests"

echo "== asan: configure and build"
cmake --preset asan >/dev/null && cmake --build --preset asan
stage_done "asan build"
echo "== asan: test (the real-size runs are left to the default build)"
ctest --preset asan --label-exclude large
stage_done "asan tests"

fuzz_seconds="${QUARNEL_FUZZ_SECONDS:-60}"
if [ "${fuzz_seconds}" != 0 ]; then
  scripts/fuzz.sh "${fuzz_seconds}"
  stage_done fuzz
fi

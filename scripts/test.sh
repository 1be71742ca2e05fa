#!/usr/bin/env bash
# Installs what is missing and runs every test: the demo as the README shows
# it (its output kept in build/demo-output.txt, which the documentation test
# checks), the default build with its tests, the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer), then each libFuzzer target
# for a bounded time (QUARNEL_FUZZ_SECONDS, default 60). Each stage ends with
# its time.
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
stage_done demo

for preset in default asan; do
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}"
  stage_done "${preset} build"
  echo "== ${preset}: test"
  if [ "${preset}" = asan ]; then
    ctest --preset asan --label-exclude large
  else
    ctest --preset "${preset}"
  fi
  stage_done "${preset} tests"
done

fuzz_seconds="${QUARNEL_FUZZ_SECONDS:-60}"
if [ "${fuzz_seconds}" != 0 ]; then
  scripts/fuzz.sh "${fuzz_seconds}"
  stage_done fuzz
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 30) on a copy
# of its seed corpus, as many at a time as there are cores. Fails when any
# target crashes, hangs or breaks one of its invariants; the input that did it
# is kept in build/fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

seconds="${1:-30}"
case "${seconds}" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

scripts/install-deps.sh tests

echo "== fuzz: configure and build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets

bin="${root}/build/fuzz/bin"
artifacts="${root}/build/fuzz/artifacts"
mkdir -p "${artifacts}"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# The examples are seeds too; they are read where they are, not copied into
# the committed corpora, so that the two never drift apart.
extra_seeds() {
  case "$1" in
    config_import) echo "examples/ifc-sg-config.xml" ;;
    project_load) echo "examples/project.json" ;;
  esac
}

# One target on each core, every target for its whole time.
run_target() {
  local target="$1"
  local corpus="${work}/${target}/corpus"
  mkdir -p "${corpus}" "${work}/${target}/tmp"
  cp tests/fuzz/corpus/"${target}"/* "${corpus}/"
  for seed in $(extra_seeds "${target}"); do cp "${seed}" "${corpus}/"; done
  local options=(-max_total_time="${seconds}" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
                 -artifact_prefix="${artifacts}/${target}-")
  [ -f "tests/fuzz/${target}.dict" ] && options+=(-dict="tests/fuzz/${target}.dict")
  TMPDIR="${work}/${target}/tmp" "${bin}/fuzz_${target}" "${options[@]}" "${corpus}" >"${work}/${target}.log" 2>&1
}

targets=(datafile config_import project_load)
cores="$(nproc)"
echo "== fuzz: ${#targets[@]} targets, ${seconds} s each, ${cores} at a time"
declare -A pids
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= cores)); do wait -n || true; done
  run_target "${target}" &
  pids[${target}]=$!
done

failed=()
for target in "${targets[@]}"; do
  log="${work}/${target}.log"
  if wait "${pids[${target}]}"; then
    echo "== fuzz_${target}: ${seconds} s"
    grep -E '^stat::number_of_executed_units|^Done ' "${log}" | sed 's/^/   /'
  else
    echo "!! fuzz_${target} failed; its input is kept under ${artifacts}/"
    grep -v ' # Uses: ' "${log}" | tail -n 40
    failed+=("fuzz_${target}")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: ${#failed[@]} of 3 targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: 3 targets ran ${seconds} s each without a fault"

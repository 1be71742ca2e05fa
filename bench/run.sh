#!/bin/sh
# Builds the benchmarks (optimised, in build/bench) and runs them; prints one
# table per program. Up to 100,000 elements by default; --large (or
# QUARNEL_BENCH_LARGE=1) adds the 1,000,000-element project. Other arguments
# go to the benchmark programs (for example --benchmark_filter=Export). Each
# benchmark runs on the synthetic project and on the project of real shape
# (ExportStepReal/N, ...).
# QUARNEL_BENCH_PROGRAMS picks the programs (default: all three), so that an
# output file such as --benchmark_out=FILE is written by one program only;
# bench/report.py runs it that way.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${QUARNEL_BENCH_BUILD_DIR:-$source_dir/build/bench}
jobs=${QUARNEL_BENCH_JOBS:-2}
programs=${QUARNEL_BENCH_PROGRAMS:-bench_hostbench bench_stepsbench bench_hostilebench}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BENCH=ON -DQUARNEL_TESTS=OFF \
  -DQUARNEL_SANITIZE=OFF >/dev/null
cmake --build "$build_dir" --target $programs -j "$jobs" >/dev/null

# The project of real shape that the programs repeat (made once; QUARNEL_BENCH_REAL= leaves it out).
if [ -z "${QUARNEL_BENCH_REAL+set}" ]; then
  if [ ! -f "$build_dir/real/project.json" ]; then
    mkdir -p "$build_dir/real"
    python3 "$source_dir/examples/large/generate.py" --bench 10000 --out "$build_dir/real" >/dev/null
  fi
  export QUARNEL_BENCH_REAL="$build_dir/real/project.json"
fi

for program in $programs; do
  echo
  echo "== $program"
  "$build_dir/bin/$program" --benchmark_counters_tabular=true "$@"
done

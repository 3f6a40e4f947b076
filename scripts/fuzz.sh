#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, and runs them.
#
#   scripts/fuzz.sh check [RUNS]          each target in turn over its corpus
#                                         plus RUNS new inputs (default 20000)
#   scripts/fuzz.sh run SECONDS [TARGET]  every target (or one) for SECONDS,
#                                         all at once
#
# A finding (crash, sanitizer report, failed check, hang over 10 s) stops the
# target, fails the script and is written under build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-check}
targets=(settings_file project_render command_line vector_evaluator)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXMILL_FUZZ=ON -DTEXMILL_TESTS=OFF \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# A small quarantine and short allocation stacks: with the defaults every
# run faults in fresh pages and records deep stacks, three times slower.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Options for one target; the new inputs go to the first folder given.
options()
{
  local t=$1
  mkdir -p "build-fuzz/findings/$t"
  echo -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t/"
  if [ -f "fuzz/$t.dict" ]; then
    echo -dict="fuzz/$t.dict"
  fi
}

# Tells where the input of a finding went, from the target's log.
report()
{
  local t=$1 log=$2
  tail -n 60 "$log"
  local unit
  unit=$(grep -o 'Test unit written to .*' "$log" | sed 's/Test unit written to //' | tail -n 1 || true)
  echo "FINDING in fuzz target $t: input written to ${unit:-build-fuzz/findings/$t/}; log in $log"
}

mkdir -p build-fuzz/logs
case "$mode" in
check)
  runs=${2:-20000}
  failed=0
  for t in "${targets[@]}"; do
    fresh="build-fuzz/check/$t"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    log="build-fuzz/logs/$t-check.log"
    echo "== fuzz $t: corpus and $runs inputs"
    # A fixed seed makes the run the same every time.
    # shellcheck disable=SC2046
    if "build-fuzz/fuzz/$t" $(options "$t") -seed=1 -runs="$runs" "$fresh" "fuzz/corpus/$t" >"$log" 2>&1; then
      grep -E '^(stat::number_of_executed_units|Done)' "$log" || true
    else
      report "$t" "$log"
      failed=1
    fi
  done
  exit $failed
  ;;
run)
  seconds=${2:?"scripts/fuzz.sh run SECONDS [TARGET]"}
  if [ -n "${3:-}" ]; then
    targets=("$3")
  fi
  pids=()
  for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    log="build-fuzz/logs/$t-run.log"
    echo "== fuzz $t for $seconds s, log in $log"
    # shellcheck disable=SC2046
    "build-fuzz/fuzz/$t" $(options "$t") -max_total_time="$seconds" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      >"$log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!targets[@]}"; do
    t=${targets[$i]}
    log="build-fuzz/logs/$t-run.log"
    if wait "${pids[$i]}"; then
      echo "== $t: $(grep -E '^stat::number_of_executed_units' "$log" || echo 'no count')"
    else
      report "$t" "$log"
      failed=1
    fi
  done
  exit $failed
  ;;
*)
  echo "usage: scripts/fuzz.sh check [RUNS] | run SECONDS [TARGET]" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# Soak run, not part of CI: looks for tests whose verdict depends on how threads are scheduled.
#   scripts/soak.sh [RUNS] [REPEATS]
# Builds every preset first (without load), then keeps the machine loaded with about twice as
# many busy processes as it has processors (started here and stopped by their process ids, also
# when the script is interrupted), and meanwhile
#   1. runs the whole test command (scripts/test.sh) RUNS times in a row (default 3), and
#   2. runs the threaded tests of every suite --gtest_repeat=REPEATS times (default 50) pinned
#      to one processor (taskset -c 0), in the Linux release and ThreadSanitizer builds and the
#      Windows build under Wine.
# It ends with what failed and how often, and exits non-zero if anything failed.
# Settings: KESTIN_SOAK_LOAD (busy processes; default twice the processors), KESTIN_JOBS (build
# and test parallelism of the test command; default 6 here), KESTIN_SOAK_PRESETS (the builds of
# the pinned repeats; empty for none), KESTIN_SOAK_CHUNK (repeats per process, default 10: the
# module suites load the module once per test, and the Windows module gives up a thread-local
# storage index per load, so one process cannot load it much more than a thousand times),
# KESTIN_FUZZ_SECONDS (passed on to the test command).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
repeats=${2:-50}
load=${KESTIN_SOAK_LOAD:-$((2 * $(nproc)))}
export KESTIN_JOBS=${KESTIN_JOBS:-6}
pinned_presets=${KESTIN_SOAK_PRESETS-linux-release linux-tsan windows}
chunk=${KESTIN_SOAK_CHUNK:-10}
out=build/soak/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"

busy=()
stop_load() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

start_load() {
  local i
  for i in $(seq "$load"); do
    bash -c 'while :; do :; done' &
    busy+=($!)
  done
  echo "== soak: $load busy processes ($(nproc) processors): $(uptime)"
}

# Every build the runs use, made before the load starts (the runs themselves only rebuild what
# changed).
for preset in linux-release linux-asan linux-tsan linux-clang linux-debug windows fuzz; do
  echo "== soak: building $preset"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$KESTIN_JOBS" >/dev/null; }; then
    echo "soak: $preset does not build"
    exit 1
  fi
done

# The threaded tests: those in test files that start threads, wait for other threads or real-time
# timers, or idle a hosted module; as a GoogleTest filter (a test's name may carry an
# instantiation prefix or a parameter suffix).
filter=$(grep -rlE "std::thread|WaitUntil|IdleUntil|[^k]Idle\(\)|sleep_for" tests --include='*.cpp' |
  xargs grep -hoE "^(TEST|TEST_F|TEST_P|TYPED_TEST)\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\)" |
  sed -E 's/^[A-Z_]+\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\)/*\1*.\2*/' | sort -u | paste -sd: -)

failures=$out/failures.txt
: >"$failures"
start_load

# 1. The whole test command, RUNS times.
runs_passed=0
for run in $(seq "$runs"); do
  log=$out/run-$run.log
  echo "== soak: test command, run $run of $runs ($(uptime | sed 's/.*load average/load average/'))"
  if bash scripts/test.sh >"$log" 2>&1; then
    runs_passed=$((runs_passed + 1))
    echo "run $run: passed"
  else
    echo "run $run: failed"
  fi
  # The summary's failed steps, with the tests they name.
  sed -n '/^== summary$/,$p' "$log" | grep -E "^[a-z0-9-]+: failed" | while read -r line; do
    step=${line%%:*}
    echo "$line" | sed -n 's/.*failed: \(.*\))$/\1/p' | tr ',' '\n' | sed 's/^ *//' |
      grep -v '^$' | sed "s|^|$step |" >>"$failures"
    echo "$line" | grep -q "failed: " || echo "$step (the step itself)" >>"$failures"
  done
  sed -n '/^== summary$/,$p' "$log" | sed 's/^/  /'
done

# 2. The threaded tests pinned to one processor, REPEATS times.
pinned_failed=0
pinned_suites=0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
for preset in $pinned_presets; do
  dir=build/$preset
  if [ "$preset" = windows ]; then
    export WINEPREFIX="$PWD/$dir/wineprefix"
    suites=$(find "$dir/tests" -name 'kestin_*_tests.exe' -type f | sort)
  else
    suites=$(find "$dir/tests" -name 'kestin_*_tests' -type f -executable | sort)
  fi
  for suite in $suites; do
    name=$(basename "$suite")
    log=$out/pinned-$preset-$name.log
    # Run from the suite's own folder, as CTest does; the repeats in processes of $chunk.
    rc=0
    : >"$log"
    for ((done_repeats = 0; done_repeats < repeats; done_repeats += chunk)); do
      n=$((repeats - done_repeats < chunk ? repeats - done_repeats : chunk))
      if [ "$preset" = windows ]; then
        (cd "$(dirname "$suite")" && taskset -c 0 "$wine" "./$name" --gtest_filter="$filter" \
          --gtest_repeat="$n" --gtest_brief=1) >>"$log" 2>&1
      else
        (cd "$(dirname "$suite")" && taskset -c 0 "./$name" --gtest_filter="$filter" \
          --gtest_repeat="$n" --gtest_brief=1) >>"$log" 2>&1
      fi
      part=$?
      [ $part -eq 0 ] || rc=$part
    done
    ran=$(grep -oE "^\[==========\] [0-9]+ tests? from" "$log" | head -n 1 | grep -oE "[0-9]+")
    [ "${ran:-0}" -gt 0 ] || continue
    pinned_suites=$((pinned_suites + 1))
    # A failure is printed once as it happens: "[  FAILED  ] Suite.Case (12 ms)".
    grep -oE "^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)" "$log" | sed -E 's/^\[  FAILED  \] ([^ ]+) .*/\1/' |
      sed "s|^|pinned $preset |" >>"$failures"
    if [ $rc -ne 0 ]; then
      pinned_failed=$((pinned_failed + 1))
      grep -qE "^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)" "$log" ||
        echo "pinned $preset $name (exit $rc, no failed test named)" >>"$failures"
      echo "pinned $preset $name: failed ($ran threaded tests x $repeats)"
    else
      echo "pinned $preset $name: passed ($ran threaded tests x $repeats)"
    fi
  done
done
echo "== soak: load at the end: $(uptime)"
stop_load

echo "== soak summary ($out)"
echo "test command: $runs_passed of $runs runs passed, under $load busy processes"
echo "pinned repeats: $((pinned_suites - pinned_failed)) of $pinned_suites suite runs passed" \
  "($repeats repeats each in processes of $chunk, taskset -c 0; $pinned_presets)"
if [ -s "$failures" ]; then
  echo "what failed, and how often:"
  sort "$failures" | uniq -c | sort -rn
  exit 1
fi
echo "nothing failed"

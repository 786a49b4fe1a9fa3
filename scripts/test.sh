#!/usr/bin/env bash
# Runs the whole test suite: the format check, Linux (release build), Linux under ASan+UBSan and
# ThreadSanitizer, Linux built with clang, Linux debug with protocol checks (edit gestures and
# the threads each wrapper call comes on), Windows x64 (MinGW cross build, run under Wine), and
# short bounded fuzz runs.
#
# Every step runs even when an earlier one failed, so that one red preset does not hide the
# others; the run ends with one line per step and exits non-zero when any step failed.
# KESTIN_JOBS sets the build and test parallelism (default: the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=${KESTIN_JOBS:-$(nproc)}

passed=0
failed=0
summary=()
any_failed=0
log=$(mktemp)
xvfb_pid=""
displayfile=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$log" ${displayfile:+"$displayfile"}
}
trap cleanup EXIT

# note STEP passed|failed [DETAIL]: one line of the closing summary.
note() {
  local line="$1: $2"
  [ -n "${3:-}" ] && line="$line ($3)"
  summary+=("$line")
  [ "$2" = passed ] || any_failed=1
}

# A file clang-format would change fails the run (reported first, before anything is built).
if bash scripts/format.sh --check; then note format passed; else note format failed; fi

# Adds the counts of the run in $log to the totals and leaves "P passed, F failed" in $counts.
counts=""
count_tests() {
  local p=0 f=0 line
  if grep -qE "\[  PASSED  \] [0-9]+ tests?\." "$log"; then
    # Whole suites (Windows): count the GoogleTest cases they report.
    p=$(grep -oE "\[  PASSED  \] [0-9]+ tests?\." "$log" | grep -oE "[0-9]+" |
      awk '{s+=$1} END {print s+0}')
    f=$(grep -oE "\[  FAILED  \] [0-9]+ tests?, listed" "$log" | grep -oE "[0-9]+" |
      awk '{s+=$1} END {print s+0}')
  else
    # "100% tests passed, 0 tests failed out of 24"
    line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
    if [ -n "$line" ]; then
      f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
      p=$(($(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/') - f))
    fi
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  counts="$p passed, $f failed"
}

# The failed tests of the last ctest run in build/PRESET, with the GoogleTest cases that failed
# inside whole suites, comma separated.
failed_tests() {
  local preset=$1 names
  names=$(sed -E 's/^[0-9]+://' "build/$preset/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
  # Whole suites print their failed cases as "[  FAILED  ] Suite.Case" (with ctest -V prefixes).
  names="$names"$'\n'$(grep -oE "\[  FAILED  \] [A-Za-z_][A-Za-z0-9_/.]*\.[A-Za-z0-9_/]+" "$log" |
    sed -E 's/.*\] //')
  echo "$names" | awk 'NF && !seen[$0]++' | paste -sd, - | sed 's/,/, /g'
}

run_preset() {
  local preset=$1
  shift
  echo "== $preset: build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    note "$preset" failed "build failed"
    return
  fi
  echo "== $preset: test"
  rm -f "build/$preset/Testing/Temporary/LastTestsFailed.log"
  local rc=0 which
  ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log" || rc=$?
  count_tests
  if [ "$rc" -eq 0 ]; then
    note "$preset" passed "$counts"
  else
    which=$(failed_tests "$preset")
    note "$preset" failed "$counts${which:+; failed: $which}"
  fi
}

run_preset linux-release
run_preset linux-asan
run_preset linux-tsan
run_preset linux-clang
run_preset linux-debug

# Wine creates its prefix on first start; do it once before the suites run side by side.
if cmake --preset windows >/dev/null; then
  export WINEPREFIX="$PWD/build/windows/wineprefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== windows: creating the Wine prefix"
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
      "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || /usr/lib/wine/wineserver -w 2>/dev/null || true
  fi
  # One X server for the windowed editor runs (kestin-host --editor under Wine), on a display
  # number it picks itself and reports when it is ready, stopped by its process id at the end.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2800x1700x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    [ -s "$displayfile" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$displayfile" ]; then
    export DISPLAY=":$(head -n 1 "$displayfile")"
  else
    echo "== windows: the virtual display did not start; windowed checks start their own"
  fi
  # Whole suites under Wine; -V shows each suite's GoogleTest summary (brief output).
  run_preset windows -V
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  unset DISPLAY
else
  note windows failed "configure failed"
fi

if bash scripts/fuzz.sh "${KESTIN_FUZZ_SECONDS:-30}"; then note fuzz passed; else note fuzz failed; fi

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
echo "tests: ${passed} passed, ${failed} failed"
exit "$any_failed"

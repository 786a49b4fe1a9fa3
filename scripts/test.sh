#!/usr/bin/env bash
# Runs the whole test suite: the format check, Linux (release build), Linux under ASan+UBSan and
# ThreadSanitizer, Linux built with clang, Linux debug with protocol checks (edit gestures and
# the threads each wrapper call comes on), Windows x64 (MinGW cross build, run under Wine), and
# short bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# A file clang-format would change fails the run before anything is built.
bash scripts/format.sh --check

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

run_preset() {
  local preset=$1
  shift
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  local rc=0
  ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log" || rc=$?
  # "100% tests passed, 0 tests failed out of 24"
  local line
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1 || true)
  if grep -qE "\[  PASSED  \] [0-9]+ tests?\." "$log"; then
    # Whole suites (Windows): count the GoogleTest cases they report.
    local p f
    p=$(grep -oE "\[  PASSED  \] [0-9]+ tests?\." "$log" | grep -oE "[0-9]+" | awk '{s+=$1} END {print s+0}' || true)
    f=$(grep -oE "\[  FAILED  \] [0-9]+ tests?, listed" "$log" | grep -oE "[0-9]+" | awk '{s+=$1} END {print s+0}' || true)
    passed=$((passed + p))
    failed=$((failed + ${f:-0}))
  elif [ -n "$line" ]; then
    local f t
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
    passed=$((passed + t - f))
    failed=$((failed + f))
  fi
  return "$rc"
}

run_preset linux-release
run_preset linux-asan
run_preset linux-tsan
run_preset linux-clang
run_preset linux-debug

# Wine creates its prefix on first start; do it once before the suites run side by side.
cmake --preset windows >/dev/null
export WINEPREFIX="$PWD/build/windows/wineprefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== windows: creating the Wine prefix"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" "$(command -v wine64 || echo /usr/lib/wine/wine64)" \
    wineboot --init >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || /usr/lib/wine/wineserver -w || true
fi
# One X server for the windowed editor runs (kestin-host --editor under Wine), on a display
# number it picks itself, stopped by its process id when the suite ends.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 2800x1700x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$log" "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$displayfile")"
# Whole suites under Wine; -V shows each suite's GoogleTest summary (brief output).
run_preset windows -V
kill "$xvfb_pid" 2>/dev/null || true
unset DISPLAY

bash scripts/fuzz.sh "${KESTIN_FUZZ_SECONDS:-30}"

echo "tests: ${passed} passed, ${failed} failed"

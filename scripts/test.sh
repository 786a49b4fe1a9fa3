#!/usr/bin/env bash
# Runs the whole test suite: Linux (release build), Linux under ASan+UBSan and ThreadSanitizer,
# Windows x64 (MinGW cross build, run under Wine), and short bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs"
}

run_preset linux-release
run_preset linux-asan
run_preset linux-tsan

# Wine creates its prefix on first start; do it once before the suites run side by side.
cmake --preset windows >/dev/null
export WINEPREFIX="$PWD/build/windows/wineprefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== windows: creating the Wine prefix"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" "$(command -v wine64 || echo /usr/lib/wine/wine64)" \
    wineboot --init >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || /usr/lib/wine/wineserver -w || true
fi
run_preset windows

bash scripts/fuzz.sh "${KESTIN_FUZZ_SECONDS:-30}"

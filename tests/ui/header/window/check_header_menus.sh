#!/bin/bash
# check_header_menus.sh XVFB WINE64 KESTIN_HOST_EXE MODULE EVENTS OUTDIR
# On the test command's virtual display (or one of its own), clicks through the header
# menus in a real window and checks what the module reports (Phase Mode, its latency, one
# balanced gesture on Phase Mode) and the settings files the menus wrote. kestin-host itself
# fails the run on an unbalanced edit log.
set -u
xvfb=$1 wine=$2 hostexe=$3 module=$4 events=$5 out=$6
rm -rf "$out"
mkdir -p "$out/presets"
. "$(dirname "$0")/../../../support/virtual_display.sh"
use_virtual_display "$xvfb" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export KESTIN_PRESET_DIR="Z:$out/presets"
report="$out/report.txt"
timeout 200 "$wine" "$hostexe" "Z:$module" --editor 5 --events "Z:$events" >"$report.raw" 2>&1
rc=$?
tr -d '\r' <"$report.raw" >"$report"  # the Windows runtime ends lines with CR LF
[ $rc -eq 0 ] || { echo "kestin-host failed ($rc)"; cat "$report"; exit 1; }

fail=0
grep -Eq "\"Phase Mode\" = [0-9.]+ \(Natural Phase\)" "$report" || { echo "Phase Mode is not Natural Phase"; fail=1; }
grep -q "^latency 32 samples" "$report" || { echo "the latency did not follow"; grep "^latency" "$report"; fail=1; }
[ "$(grep -c '^edit begin 3$' "$report")" = 1 ] || { echo "expected one gesture on Phase Mode"; fail=1; }
[ "$(grep -c '^edit begin' "$report")" = 1 ] || { echo "the menus changed other parameters"; fail=1; }
grep -qx "pre=0" "$out/presets/analyzer.txt" || { echo "analyzer.txt:"; cat "$out/presets/analyzer.txt"; fail=1; }
grep -qx "notes=1" "$out/presets/display.txt" || { echo "display.txt:"; cat "$out/presets/display.txt"; fail=1; }
[ $fail -eq 0 ] || cat "$report"
exit $fail

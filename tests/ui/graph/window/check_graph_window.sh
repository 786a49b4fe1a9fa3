#!/bin/bash
# check_graph_window.sh XVFB WINE64 KESTIN_HOST_EXE MODULE EVENTS OUTDIR
# On the test command's virtual display (or one of its own), runs the editor script in a
# real window and checks the parameters that kestin-host reports. kestin-host itself fails the
# run on an unbalanced edit log.
set -u
xvfb=$1 wine=$2 hostexe=$3 module=$4 events=$5 out=$6
mkdir -p "$out/presets"
. "$(dirname "$0")/../../../support/virtual_display.sh"
use_virtual_display "$xvfb" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export KESTIN_PRESET_DIR="Z:$out/presets"
report="$out/report.txt"
timeout 200 "$wine" "$hostexe" "Z:$module" --editor 4 --events "Z:$events" >"$report" 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "kestin-host failed ($rc)"; cat "$report"; exit 1; }

fail=0
expect() {  # parameter name, pattern of its text
  if ! grep -Eq "\"$1\" = [0-9.]+ \($2\)" "$report"; then
    echo "expected $1 to read ($2):"; grep "\"$1\"" "$report"; fail=1
  fi
}
# Double-click at 1 kHz / +3 dB, dragged 100 px right (1892 Hz) and 50 px up (+1.94 dB), one
# wheel notch (Q 2^(1/6)); the second band, a Low Cut near 96 Hz, was deleted again.
expect "Band 1 Active" "On"
expect "Band 1 Type" "Bell"
expect "Band 1 Frequency" "18(8[5-9]|9[0-9])"
expect "Band 1 Gain" "4\.9 dB"
expect "Band 1 Q" "1\.12"
expect "Band 2 Active" "Off"
expect "Band 2 Type" "Bell"
expect "Band 2 Frequency" "45\.4"
grep -q "edit begin 19" "$report" || { echo "the second band was never created"; fail=1; }
[ $fail -eq 0 ] || cat "$report"
exit $fail

#!/bin/bash
# check_panel_window.sh XVFB WINE64 KESTIN_HOST_EXE MODULE EVENTS OUTDIR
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
# The band made by the double-click, edited on its panel: switched off, Q up by one wheel
# notch (1 % of its normalised range), GAIN typed, the type chosen from the list.
expect "Band 1 Active" "Off"
expect "Band 1 Type" "High Cut"
expect "Band 1 Gain" "7\.5 dB"
expect "Band 1 Q" "1\.08"
[ $fail -eq 0 ] || cat "$report"
exit $fail

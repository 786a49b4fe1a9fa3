#!/bin/bash
# check_preset_drop.sh XVFB WINE64 KESTIN_HOST_EXE MODULE KESTIN_PRESETS_EXE OUTDIR
# Makes a preset file from the factory preset "Telephone" outside the editor's preset folder,
# then opens the editor in a real window twice on the test command's virtual display (or one of
# its own, stopped by its process id): once dropping a text file and a file that only has the preset extension (nothing
# may change), once dropping the preset file (it is imported into the preset folder and loaded).
# kestin-host itself fails a run on an unbalanced edit log.
set -u
xvfb=$1 wine=$2 hostexe=$3 module=$4 presetsexe=$5 out=$6
rm -rf "$out"
mkdir -p "$out/presets" "$out/source"
. "$(dirname "$0")/../../../support/virtual_display.sh"
use_virtual_display "$xvfb" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="

# The file to drop, written by the store itself into a folder of its own.
KESTIN_PRESET_DIR="Z:$out/source" timeout 60 "$wine" "$presetsexe" save "Phone-Voice" \
  --factory Telephone >"$out/save.txt" 2>&1 || { echo "kestin-presets failed"; cat "$out/save.txt"; exit 1; }
[ -f "$out/source/Phone-Voice.kestinpreset" ] || { echo "no preset file made"; exit 1; }
echo "hello" >"$out/source/notes.txt"
echo "not a preset chunk" >"$out/source/fake.kestinpreset"

export KESTIN_PRESET_DIR="Z:$out/presets"
fail=0
run() {  # events file, report file
  timeout 200 "$wine" "$hostexe" "Z:$module" --editor 4 --events "Z:$1" >"$2" 2>&1
  local rc=$?
  [ $rc -eq 0 ] || { echo "kestin-host failed ($rc)"; cat "$2"; exit 1; }
}
expect() {  # report, parameter name, pattern of its text
  if ! grep -Eq "\"$2\" = [-0-9.]+ \($3\)" "$1"; then
    echo "expected $2 to read ($3) in $(basename "$1"):"; grep "\"$2\"" "$1"; fail=1
  fi
}

printf '%s\n' "800 drop 600 300 Z:$out/source/notes.txt" \
  "1400 drop 600 300 Z:$out/source/fake.kestinpreset" >"$out/nothing.events"
run "$out/nothing.events" "$out/nothing.txt"
expect "$out/nothing.txt" "Band 1 Active" "Off"
expect "$out/nothing.txt" "Band 1 Type" "Bell"
[ -z "$(ls -A "$out/presets" | grep -v '\.txt$')" ] || { echo "a file that is no preset was imported:"; ls -A "$out/presets"; fail=1; }
! grep -q "edit begin" "$out/nothing.txt" || { echo "a refused drop changed parameters"; fail=1; }

printf '%s\n' "800 drop 600 300 Z:$out/source/Phone-Voice.kestinpreset" >"$out/import.events"
run "$out/import.events" "$out/import.txt"
expect "$out/import.txt" "Band 1 Active" "On"
expect "$out/import.txt" "Band 1 Type" "Low Cut"
expect "$out/import.txt" "Band 2 Type" "High Cut"
expect "$out/import.txt" "Band 3 Type" "Bell"
expect "$out/import.txt" "Band 3 Gain" "4\.0 dB"
[ -f "$out/presets/Phone-Voice.kestinpreset" ] || { echo "the dropped preset was not imported:"; ls -A "$out/presets"; fail=1; }
grep -q "edit begin" "$out/import.txt" || { echo "the import reached the host without a gesture"; fail=1; }
[ $fail -eq 0 ] || { cat "$out/nothing.txt" "$out/import.txt"; }
exit $fail

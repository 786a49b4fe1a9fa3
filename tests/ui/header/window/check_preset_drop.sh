#!/bin/bash
# check_preset_drop.sh WINE64 KESTIN_HOST_EXE MODULE OUTDIR KESTIN_PRESETS_EXE
# Makes a preset file from the factory preset "Telephone" outside the editor's preset folder,
# then opens the editor in a real window twice (windowed_run.sh): once dropping a text file and a
# file that only has the preset extension (nothing may change), once dropping the preset file (it
# is imported into the preset folder and loaded). kestin-host itself fails a run on an unbalanced
# edit log.
set -u
. "$(dirname "$0")/../../../support/windowed_run.sh"
windowed_begin "$1" "$2" "$3" "$4"
presetsexe=$5 out=$4
mkdir -p "$out/source"

# The file to drop, written by the store itself into a folder of its own.
KESTIN_PRESET_DIR="Z:$out/source" timeout 60 "$windowed_wine" "$presetsexe" save "Phone-Voice" \
  --factory Telephone >"$out/save.txt" 2>&1 || { windowed_fail "kestin-presets: $(cat "$out/save.txt")"; windowed_end; }
[ -f "$out/source/Phone-Voice.kestinpreset" ] || { windowed_fail "no preset file made"; windowed_end; }
echo "hello" >"$out/source/notes.txt"
echo "not a preset chunk" >"$out/source/fake.kestinpreset"

printf '%s\n' "800 drop 600 300 Z:$out/source/notes.txt" \
  "1400 drop 600 300 Z:$out/source/fake.kestinpreset" >"$out/nothing.events"
if host_run "$out/nothing.txt" --editor 4 --events "Z:$out/nothing.events"; then
  expect_param "$out/nothing.txt" "Band 1 Active" "Off"
  expect_param "$out/nothing.txt" "Band 1 Type" "Bell"
  [ -z "$(ls -A "$out/presets" | grep -v '\.txt$')" ] ||
    windowed_fail "a file that is no preset was imported: $(ls -A "$out/presets")"
  reject "$out/nothing.txt" "edit begin"
fi

printf '%s\n' "800 drop 600 300 Z:$out/source/Phone-Voice.kestinpreset" >"$out/import.events"
if host_run "$out/import.txt" --editor 4 --events "Z:$out/import.events"; then
  expect_param "$out/import.txt" "Band 1 Active" "On"
  expect_param "$out/import.txt" "Band 1 Type" "Low Cut"
  expect_param "$out/import.txt" "Band 2 Type" "High Cut"
  expect_param "$out/import.txt" "Band 3 Type" "Bell"
  expect_param "$out/import.txt" "Band 3 Gain" "4\.0 dB"
  [ -f "$out/presets/Phone-Voice.kestinpreset" ] ||
    windowed_fail "the dropped preset was not imported: $(ls -A "$out/presets")"
  expect "$out/import.txt" "edit begin"
fi
[ $windowed_failed -eq 0 ] || cat "$out/nothing.txt" "$out/import.txt"
windowed_end

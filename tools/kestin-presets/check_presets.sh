#!/usr/bin/env bash
# Runs every kestin-presets command against a fresh preset folder and checks outputs and exit
# statuses. Usage: check_presets.sh KESTIN_PRESETS WORK_DIR
set -euo pipefail
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work/elsewhere"
export KESTIN_PRESET_DIR="$work/Pr\xC3\xA9sets"
KESTIN_PRESET_DIR=$(printf "$KESTIN_PRESET_DIR")

fail() { echo "FAILED: $*"; exit 1; }
# expect STATUS COMMAND...: runs the tool, keeps stdout in $out and stderr in $err.
expect() {
  local want=$1
  shift
  set +e
  out=$("$tool" "$@" 2>"$work/err")
  local status=$?
  set -e
  err=$(cat "$work/err")
  [ "$status" -eq "$want" ] || fail "$* gave status $status, not $want: $out $err"
}

expect 0 list
[ -z "$out" ] || fail "an empty folder lists $out"
expect 0 save Drums/Kick --factory "Kick Tighten"
[ "$out" = "saved Drums/Kick" ] || fail "save printed $out"
expect 0 save Mix --factory Telephone
expect 0 save Mix --factory Default          # Save replaces
[ "$out" = "saved Mix (replaced the existing file)" ] || fail "save printed $out"
mkdir -p "$KESTIN_PRESET_DIR/Held.kestinpreset"
expect 1 save Held --factory Default
grep -q "a folder has that name" <<<"$err" || fail "$err"
rmdir "$KESTIN_PRESET_DIR/Held.kestinpreset"
expect 1 save Mix --factory telephone        # factory names match exactly
grep -q "no factory preset" <<<"$err" || fail "$err"
expect 1 save ../Up --factory Default
grep -q "invalid name" <<<"$err" || fail "$err"
expect 2 save Mix
expect 2 frobnicate

# Show prints every stored value by name with its value text.
expect 0 show Mix
[ "$(head -1 <<<"$out")" = "Mix: 0 values" ] || fail "show of Default: $out"
expect 0 show Drums/Kick
grep -q "Band 1 Type = Low Cut" <<<"$out" || fail "show: $out"

# Rename: letter case only keeps the name; a taken name gets a number; nothing left is refused.
expect 0 rename Drums/Kick kick
[ "$out" = "Drums/kick" ] || fail "rename printed $out"
expect 0 save Drums/Snare --factory Default
expect 0 rename Drums/kick Snare
[ "$out" = "Drums/Snare (2)" ] || fail "rename printed $out"
expect 1 rename Drums/Snare "..."
grep -q "invalid name" <<<"$err" || fail "$err"
expect 1 rename Drums/Missing Tom
grep -q "not loadable" <<<"$err" || fail "$err"

# Import: from elsewhere under a unique name, the store's own file under its name.
cp "$KESTIN_PRESET_DIR/Mix.kestinpreset" "$work/elsewhere/Lead.KestinPreset"
expect 0 import "$work/elsewhere/Lead.KestinPreset"
[ "$out" = "Lead" ] || fail "import printed $out"
expect 0 import "$work/elsewhere/Lead.KestinPreset"
[ "$out" = "Lead (2)" ] || fail "import printed $out"
expect 0 import "$KESTIN_PRESET_DIR/Drums/Snare.kestinpreset"
[ "$out" = "Drums/Snare" ] || fail "import printed $out"
head -c 20 "$work/elsewhere/Lead.KestinPreset" >"$work/elsewhere/Cut.kestinpreset"
expect 1 import "$work/elsewhere/Cut.kestinpreset"
grep -q "not loadable" <<<"$err" || fail "$err"
expect 1 import "$work/elsewhere/notes.txt"

# A file over 1 MiB is listed but marked.
head -c 2097152 /dev/zero >"$KESTIN_PRESET_DIR/Big.kestinpreset"
expect 0 list
expected=$'Big  (not loadable)\nLead\nLead (2)\nMix\nDrums/Snare\nDrums/Snare (2)'
[ "$out" = "$expected" ] || fail "list gave: $out"
expect 1 show Big
ls -a "$KESTIN_PRESET_DIR" "$KESTIN_PRESET_DIR/Drums" | grep -q '\.part$' && fail "temporary file left"

# Settings come from the preset folder itself while KESTIN_PRESET_DIR is set.
expect 0 settings
grep -q "^display: showAllRanges=0 notes=0 panelTop=0 panelMini=0$" <<<"$out" || fail "$out"
printf 'notes=1\r\npanelMini=1\n' >"$KESTIN_PRESET_DIR/display.txt"
printf 'speed=0\ntilt=9\npeakHold=1\n' >"$KESTIN_PRESET_DIR/analyzer.txt"
expect 0 settings
grep -q "^display: showAllRanges=0 notes=1 panelTop=0 panelMini=1$" <<<"$out" || fail "$out"
grep -q "^analyzer: speed=0 (Very slow) tilt=2 (3 dB/oct) range=1 (90 dB) pre=1 post=1 sidechain=1 peakHold=1$" <<<"$out" || fail "$out"
echo "kestin-presets: all commands checked"

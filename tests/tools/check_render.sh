#!/usr/bin/env bash
# kestin-render as a user runs it, on files: sample-rate limits of --in, a WAV file cut short,
# the settings field list. Usage: check_render.sh KESTIN_RENDER WORK_DIR
set -euo pipefail
tool=$1
work=$2
mkdir -p "$work"
cd "$work"

# A mono 16-bit WAV of 0.1 s at a given rate; frames given, or 0.1 s of them.
wav() {
  python3 - "$1" "$2" "${3:-}" <<'PY'
import struct, sys, wave
path, rate = sys.argv[1], int(sys.argv[2])
frames = int(sys.argv[3]) if sys.argv[3] else max(1, rate // 10)
with wave.open(path, "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(struct.pack("<%dh" % frames, *([1000] * frames)))
PY
}
frames_of() {
  python3 -c 'import sys, struct
d = open(sys.argv[1], "rb").read()
i = d.index(b"data"); print(struct.unpack_from("<I", d, i + 4)[0] // 8)' "$1"
}
expect_status() {  # expect_status STATUS COMMAND...: runs it, keeps its stderr in err.txt
  local want=$1
  shift
  set +e
  "$@" >out.txt 2>err.txt
  local got=$?
  set -e
  [ "$got" -eq "$want" ] || { echo "status $got, not $want: $*"; cat out.txt err.txt; exit 1; }
}

# --in takes the same rates as --rate.
for rate in 1 7999 384001 768000; do
  wav "r$rate.wav" "$rate"
  expect_status 1 "$tool" --in "r$rate.wav" --out o.wav
  grep -q "outside 8000 to 384000 Hz" err.txt || { cat err.txt; exit 1; }
done
for rate in 8000 384000; do
  wav "r$rate.wav" "$rate"
  expect_status 0 "$tool" --in "r$rate.wav" --out o.wav
done
# The side-chain file too.
expect_status 1 "$tool" --in r8000.wav --sidechain r1.wav --out o.wav

# A WAV file cut short renders what it holds, with a warning that says so.
wav whole.wav 48000 4800
head -c $((44 + 2 * 1000)) whole.wav >cut.wav
expect_status 0 "$tool" --in cut.wav --out cut_out.wav
grep -q "warning: cut.wav: the header declares 4800 frames but the file holds 1000" err.txt ||
  { cat err.txt; exit 1; }
[ "$(frames_of cut_out.wav)" -eq 1000 ] || { echo "cut render: $(frames_of cut_out.wav)"; exit 1; }
# A whole file gives no warning, and the output has the input's length.
expect_status 0 "$tool" --in whole.wav --out whole_out.wav
[ ! -s err.txt ] || { cat err.txt; exit 1; }
[ "$(frames_of whole_out.wav)" -eq 4800 ] || exit 1

# A settings file saved with a byte-order mark.
printf '\xef\xbb\xbfbands[0].active=1\nbands[0].type=1\n' >bom.settings
expect_status 0 "$tool" --settings bom.settings --signal sine:100 --seconds 0.1 --out o.wav

# The field list and the help are answers, not errors.
expect_status 0 "$tool" --fields
grep -q "bands\[B\].type .*1 Low Shelf" out.txt || { cat out.txt; exit 1; }
expect_status 0 "$tool" --help
grep -q "Defaults: --seconds 2, --level -12 dBFS, --rate 48000, --block 512" out.txt ||
  { cat out.txt; exit 1; }
# A refused command line exits 2 and shows the synopsis.
expect_status 2 "$tool" --signal sine:inf --out o.wav
grep -q "^usage: kestin-render" err.txt || { cat err.txt; exit 1; }
echo "kestin-render command line checked"

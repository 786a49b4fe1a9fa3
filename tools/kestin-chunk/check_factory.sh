#!/usr/bin/env bash
# Writes each factory preset as a .kestinpreset file and dumps it; a damaged copy must be refused.
# Usage: check_factory.sh KESTIN_CHUNK WORK_DIR
set -euo pipefail
tool=$1
work=$2
mkdir -p "$work"
names=("Default" "Low Cut 80 Hz" "Vocal Presence" "Vocal De-Ess" "Kick Tighten" "Bass Clarity"
       "Acoustic Guitar" "Mix Bus Air" "Mastering Gentle Tilt" "De-Mud"
       "Dynamic Low-End Control" "Wider Highs" "Telephone")
for name in "${names[@]}"; do
  file="$work/$name.kestinpreset"
  "$tool" write-factory "$name" "$file" >/dev/null
  out=$("$tool" dump "$file")
  grep -q "^accepted: preset \"$name\"" <<<"$out" || { echo "$out"; exit 1; }
done
# Factory preset names match exactly, case included.
if "$tool" write-factory "telephone" "$work/x.kestinpreset" 2>/dev/null; then exit 1; fi
# A copy cut short by one byte is refused with a reason and exit status 1.
head -c -1 "$work/Telephone.kestinpreset" >"$work/cut.kestinpreset"
set +e
out=$("$tool" dump "$work/cut.kestinpreset")
status=$?
set -e
[ "$status" -eq 1 ] || { echo "$out"; exit 1; }
grep -q "^rejected: body length" <<<"$out" || { echo "$out"; exit 1; }
# A stored NaN is refused with a reason (every value of a copy set to NaN, switches included).
python3 - "$work/Low Cut 80 Hz.kestinpreset" "$work/nan.kestinpreset" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"PARM") + 8
count = struct.unpack_from("<I", data, at)[0]
for i in range(count):
    struct.pack_into("<d", data, at + 4 + 12 * i + 4, float("nan"))
open(sys.argv[2], "wb").write(data)
PY
set +e
out=$("$tool" dump "$work/nan.kestinpreset")
status=$?
set -e
[ "$status" -eq 1 ] || { echo "status $status: $out"; exit 1; }
grep -q "^rejected" <<<"$out" || { echo "$out"; exit 1; }
echo "13 factory presets written and dumped"

#!/usr/bin/env bash
# One windowed run of kestin-host --editor under Wine, checked from its report.
#   run_editor.sh WINE HOST MODULE OUTDIR NAME [--expect RE]... [--reject RE]...
#                 [--compare CHECK W H S] [--shot-check CHECK] [--busy-core] -- HOST-ARGS...
# @SHOT@ in HOST-ARGS stands for OUTDIR/NAME.png (as a Wine path), @OUT@ for OUTDIR. A shot
# check runs on the screenshot and adds its report to the run's before the expectations are
# tested. --busy-core pins the run to one core that two busy loops share with it, as on a loaded
# machine. The run needs the X display the test command starts (DISPLAY); without one it is
# skipped (exit 77).
set -u
wine=$1 host=$2 module=$3 out=$4 name=$5
shift 5
expects=() rejects=() compare=() shotcheck="" busy=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --expect) expects+=("$2"); shift 2 ;;
    --reject) rejects+=("$2"); shift 2 ;;
    --compare) compare=("$2" "$3" "$4" "$5"); shift 5 ;;
    --shot-check) shotcheck=$2; shift 2 ;;
    --busy-core) busy=1; shift ;;
    *) echo "run_editor.sh: unknown option $1"; exit 2 ;;
  esac
done
[ $# -gt 0 ] && shift
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: windowed runs need the X server that scripts/test.sh starts"
  exit 77
fi
mkdir -p "$out"
shot="$out/$name.png"
rm -f "$shot"
args=()
for a in "$@"; do
  a=${a//@SHOT@/Z:$shot}
  args+=("${a//@OUT@/Z:$out}")
done
log="$out/$name.log"
pin=() loops=()
if [ $busy -eq 1 ]; then
  core=$(($(nproc) - 1))
  for _ in 1 2; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    loops+=($!)
  done
  pin=(taskset -c "$core")
  trap 'kill "${loops[@]}" 2>/dev/null' EXIT
fi
start=$(date +%s%N)
"${pin[@]}" "$wine" "$host" "Z:$module" "${args[@]}" >"$log" 2>&1
rc=$?
if [ ${#loops[@]} -gt 0 ]; then
  kill "${loops[@]}" 2>/dev/null
  wait "${loops[@]}" 2>/dev/null
  echo "pinned to core $core with two busy loops: $((($(date +%s%N) - start) / 1000000)) ms of wall time"
fi
if [ -n "$shotcheck" ]; then "$wine" "$shotcheck" "Z:$shot" >>"$log" 2>&1 || rc=1; fi
sed -i "s/\r$//" "$log"  # Windows line ends
grep -v '^param ' "$log"
failed=0
if [ $rc -ne 0 ]; then echo "FAIL: kestin-host exited with $rc"; failed=1; fi
for re in "${expects[@]}"; do
  grep -Eq -- "$re" "$log" || { echo "FAIL: no line matches: $re"; failed=1; }
done
for re in "${rejects[@]}"; do
  if grep -Eq -- "$re" "$log"; then echo "FAIL: a line matches: $re"; failed=1; fi
done
if [ ${#compare[@]} -gt 0 ]; then
  "$wine" "${compare[0]}" "Z:$shot" "${compare[1]}" "${compare[2]}" "${compare[3]}" \
    "Z:$out/$name.diff.png" || { echo "FAIL: the window differs from the offscreen render"; failed=1; }
fi
# The test command counts GoogleTest summaries; a windowed run reports as one test.
if [ $failed -eq 0 ]; then echo "[  PASSED  ] 1 test."; else echo "[  FAILED  ] 1 test, listed below"; fi
exit $failed

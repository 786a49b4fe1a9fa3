#!/usr/bin/env bash
# One windowed run of kestin-host --editor under Wine (windowed_run.sh), checked from its report.
#   run_editor.sh WINE HOST MODULE OUTDIR [--expect RE]... [--reject RE]... [--count N RE]...
#                 [--param NAME TEXT-RE]... [--file-line FILE LINE]... [--compare CHECK W H S]
#                 [--shot-check CHECK] [--busy-core] -- HOST-ARGS...
# @SHOT@ in HOST-ARGS stands for OUTDIR/NAME.png and @OUT@ for OUTDIR (as Wine paths), NAME
# being OUTDIR's own name; FILE of --file-line is relative to OUTDIR. A shot check runs on the
# screenshot and adds its report to the run's before the checks. --busy-core pins the run to one
# core that two busy loops share with it, as on a loaded machine.
set -u
. "$(dirname "$0")/windowed_run.sh"
windowed_begin "$1" "$2" "$3" "$4"
shift 4
checks=() compare=() shotcheck="" busy=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --expect | --reject) checks+=("$1" "$2" "") ; shift 2 ;;
    --count | --param | --file-line) checks+=("$1" "$2" "$3"); shift 3 ;;
    --compare) compare=("$2" "$3" "$4" "$5"); shift 5 ;;
    --shot-check) shotcheck=$2; shift 2 ;;
    --busy-core) busy=1; shift ;;
    *) echo "run_editor.sh: unknown option $1"; exit 2 ;;
  esac
done
[ $# -gt 0 ] && shift
name=$(basename "$windowed_out")
shot="$windowed_out/$name.png"
args=()
for a in "$@"; do
  a=${a//@SHOT@/Z:$shot}
  args+=("${a//@OUT@/Z:$windowed_out}")
done
log="$windowed_out/$name.log"
loops=()
if [ $busy -eq 1 ]; then
  core=$(($(nproc) - 1))
  for _ in 1 2; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    loops+=($!)
  done
  windowed_pin=(taskset -c "$core")
  trap 'kill "${loops[@]}" 2>/dev/null' EXIT
fi
start=$(date +%s%N)
host_run "$log" "${args[@]}"
if [ ${#loops[@]} -gt 0 ]; then
  kill "${loops[@]}" 2>/dev/null
  wait "${loops[@]}" 2>/dev/null
  echo "pinned to core $core with two busy loops: $((($(date +%s%N) - start) / 1000000)) ms of wall time"
fi
if [ -n "$shotcheck" ]; then
  "$windowed_wine" "$shotcheck" "Z:$shot" >>"$log" 2>&1 || windowed_fail "the shot check failed"
  sed -i "s/\r$//" "$log"
fi
grep -v '^param ' "$log"
for ((i = 0; i < ${#checks[@]}; i += 3)); do
  a=${checks[i + 1]} b=${checks[i + 2]}
  case ${checks[i]} in
    --expect) expect "$log" "$a" ;;
    --reject) reject "$log" "$a" ;;
    --count) expect_count "$log" "$a" "$b" ;;
    --param) expect_param "$log" "$a" "$b" ;;
    --file-line) expect_file_line "$windowed_out/$a" "$b" ;;
  esac
done
if [ ${#compare[@]} -gt 0 ]; then
  "$windowed_wine" "${compare[0]}" "Z:$shot" "${compare[1]}" "${compare[2]}" "${compare[3]}" \
    "Z:$windowed_out/$name.diff.png" || windowed_fail "the window differs from the offscreen render"
fi
windowed_end

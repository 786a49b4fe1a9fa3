# Sourced by every windowed check (kestin_windowed_check): kestin-host.exe --editor under Wine on
# the test command's virtual display, or on one of its own, and checks on what it reports.
#   windowed_begin WINE HOST MODULE OUTDIR  Wine's environment, the display, OUTDIR made afresh
#                                           with presets/ (the preset folder of every run)
#   host_run LOG ARGS...                    kestin-host MODULE ARGS... into LOG with LF line ends
#                                           (under the command in windowed_pin, when set); false
#                                           (and a failed check) when the run fails
#   expect LOG RE, reject LOG RE, expect_count LOG N RE, expect_param LOG NAME TEXT-RE,
#   expect_file_line FILE LINE              each a check that says what failed
#   windowed_end                            the summary the test command counts; the exit status
. "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"

windowed_failed=0
windowed_pin=()

windowed_begin() {
  windowed_wine=$1 windowed_host=$2 windowed_module=$3 windowed_out=$4
  rm -rf "$windowed_out"
  mkdir -p "$windowed_out/presets"
  use_virtual_display "${KESTIN_XVFB:-Xvfb}" || exit 1
  # The X pointer is parked in the screen's far corner, outside every editor window, wherever an
  # earlier run on this display left it (kestin-host parks it too, but from inside Wine).
  local w h
  if command -v xdotool >/dev/null 2>&1 && read -r w h < <(xdotool getdisplaygeometry 2>/dev/null); then
    xdotool mousemove "$((w - 1))" "$((h - 1))" >/dev/null 2>&1 || true
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  export KESTIN_PRESET_DIR="Z:$windowed_out/presets"
}

windowed_fail() {
  echo "FAIL: $*"
  windowed_failed=1
}

host_run() {
  local log=$1
  shift
  timeout 200 "${windowed_pin[@]}" "$windowed_wine" "$windowed_host" "Z:$windowed_module" "$@" \
    >"$log" 2>&1
  local rc=$?
  sed -i "s/\r$//" "$log"  # the Windows runtime ends lines with CR LF
  [ $rc -eq 0 ] && return 0
  windowed_fail "kestin-host exited with $rc ($(basename "$log"))"
  return 1
}

expect() {
  grep -Eq -- "$2" "$1" || windowed_fail "no line of $(basename "$1") matches: $2"
}

reject() {
  if grep -Eq -- "$2" "$1"; then windowed_fail "a line of $(basename "$1") matches: $2"; fi
}

expect_count() {
  local n
  n=$(grep -Ec -- "$3" "$1")
  [ "$n" = "$2" ] || windowed_fail "$n lines of $(basename "$1") match $3, not $2"
}

# A parameter as kestin-host reports it at the end: "NAME" = VALUE (TEXT).
expect_param() {
  grep -Eq "\"$2\" = [-0-9.]+ \($3\)" "$1" ||
    windowed_fail "expected $2 to read ($3): $(grep "\"$2\"" "$1")"
}

expect_file_line() {
  grep -qx -- "$2" "$1" 2>/dev/null ||
    windowed_fail "no line \"$2\" in $1: $(cat "$1" 2>/dev/null)"
}

# The test command counts GoogleTest summaries; a windowed check reports as one test.
windowed_end() {
  if [ $windowed_failed -eq 0 ]; then
    echo "[  PASSED  ] 1 test."
  else
    echo "[  FAILED  ] 1 test, listed below"
  fi
  exit $windowed_failed
}

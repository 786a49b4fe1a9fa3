# Sourced by the windowed test scripts. use_virtual_display XVFB: keeps the X server the test
# command started (DISPLAY), or starts one of its own on a display number it picks itself,
# waits until it reports that it is ready (up to a generous limit), and stops it by its process
# id when the script exits. Its screen is as large as the test command's (2800 x 1700), so that
# the scale-2 screenshots fit.
use_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local xvfb=$1 n
  virtual_display_file=$(mktemp)
  "$xvfb" -displayfd 3 -screen 0 2800x1700x24 -nolisten tcp 3>"$virtual_display_file" \
    >/dev/null 2>&1 &
  virtual_display_pid=$!
  trap 'kill $virtual_display_pid 2>/dev/null; wait $virtual_display_pid 2>/dev/null; rm -f "$virtual_display_file"' EXIT
  for n in $(seq 600); do
    [ -s "$virtual_display_file" ] && break
    kill -0 "$virtual_display_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$virtual_display_file" ] || { echo "the virtual display did not start"; return 1; }
  export DISPLAY=":$(head -n 1 "$virtual_display_file")"
}

# Sourced by the windowed test scripts. use_virtual_display XVFB: keeps the X server the test
# command started (DISPLAY), or starts one of its own on a free display, stopped by its process
# id when the script exits.
use_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local xvfb=$1 display="" n
  for n in $(seq 120 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "no free display"; return 1; }
  "$xvfb" ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_display_pid=$!
  trap 'kill $virtual_display_pid 2>/dev/null; wait $virtual_display_pid 2>/dev/null' EXIT
  sleep 1
  export DISPLAY=":$display"
}

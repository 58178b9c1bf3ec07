# Sourced by the scripts that run drawing code: gives them an X display. Uses the desktop's when
# there is one, else starts Xvfb; Mesa draws in software either way when no GPU is present.
start_display() {
  export LIBGL_ALWAYS_SOFTWARE=1
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local n
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then break; fi
  done
  # -noreset: the server would otherwise start afresh whenever its last client leaves, and a
  # test connecting during that restart would find no display.
  Xvfb ":${n}" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  export DISPLAY=":${n}"
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${n}" ] && return
    sleep 0.1
  done
  echo "Xvfb did not start on :${n}" >&2
  return 1
}

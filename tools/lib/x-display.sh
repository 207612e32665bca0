# Shell functions for a private X server with a window manager, shared by the
# scripts that show windows on one (the session for the Windows build, the
# screenshots, the walkthroughs). Source it from bash.
#
# The caller defines fail MESSAGE (report and exit) and sets x_timeout_s (how
# long a wait may take) before calling these.

# Evaluates the condition $2 until it holds, or fails after x_timeout_s.
wait_for() {
  local what=$1 condition=$2
  local end=$((SECONDS + x_timeout_s))
  until eval "$condition" >/dev/null 2>&1; do
    ((SECONDS < end)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# Starts Xvfb on a free display (1024x768, 24 bits; further Xvfb options
# follow $1), its output to $1/xvfb.log, and exports DISPLAY once the server
# answers. Sets x_server_pid.
x_start_server() {
  local work=$1
  shift
  local number_file="$work/display"
  : >"$number_file"
  # The server picks the first free display and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" \
    3>"$number_file" >"$work/xvfb.log" 2>&1 &
  x_server_pid=$!
  wait_for "the X server" 'test -s "$number_file" || ! kill -0 "$x_server_pid"'
  kill -0 "$x_server_pid" 2>/dev/null || fail "the X server did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$number_file")"
  wait_for "the X server to answer" 'xprop -root _NET_ACTIVE_WINDOW'
}

# Starts openbox on $DISPLAY, its output to $1/openbox.log, and returns once
# it manages windows. Sets x_wm_pid.
x_start_openbox() {
  local work=$1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  x_wm_pid=$!
  wait_for "openbox" 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# The top-level windows' names, bottom to top, as the window manager stacks
# them.
x_stacking_names() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    echo "$id $(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed 's/.*= //')"
  done
}

# The rectangle of window $1 with the window manager's frame around it, in
# screen pixels: left top width height.
x_frame_rect() {
  local info x y w h left=0 right=0 top=0 bottom=0
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ',')
  echo "$((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))"
}

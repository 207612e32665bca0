#!/usr/bin/env bash
# The real veltrona program with an empty command line on a private X server
# under openbox, driven only through the X server (xdotool, wmctrl), against
# the simulated bootloader mapped as COM64 (the last entry of the port list).
#
# Usage: window_walkthrough.sh CASE VELTRONA VELTRONA_SIM [--no-wm]
#   success          Program, the state message in front, the device answers
#                    -> "Programming successful", window usable again
#   cancel-mouse     Cancel clicked during the wait
#   cancel-space     Cancel by Space during the wait (Escape first: no Cancel)
#   cancel-return    Cancel by Return during the wait (Escape first: no Cancel)
#   close-main       closing the main window during the wait and the transfer
#   stacking         the state message above the main window, with the focus
#   stop-idle        SIGINT while the window is idle
#   stop-wait        SIGTERM during the wait for the bootloader
#   stop-transfer    SIGHUP during a slow transfer
#   stop-box         SIGTERM while the result box is open
#   stop-dialog      SIGTERM while the file dialog is open
#                    -> each ends the program at once with 128 + the signal's
#                    number and one stderr line, the log written to the end
# Exit 0 passed, 1 failed, 77 skipped (a tool is missing).
set -u

case_name=${1:?case} veltrona=${2:?veltrona} sim=${3:?veltrona-sim}
with_wm=1
[ "${4:-}" = "--no-wm" ] && with_wm=0

for tool in Xvfb xdotool xprop xwininfo wmctrl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
if ((with_wm)) && ! command -v openbox >/dev/null 2>&1; then echo "openbox not found: skipped"; exit 77; fi

# A loaded 2-core machine and a sanitizer build are slow to start windows.
timeout_s=${VELTRONA_X11_TIMEOUT:-60}
work=$(mktemp -d)
pids=()
main=
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED ($case_name): $*"
  echo "--- veltrona stderr"; cat "$work/veltrona.err" 2>/dev/null
  echo "--- log (end)"; tail -n 8 "$work/log/debug_log.txt" 2>/dev/null
  echo "--- Xvfb, openbox"; cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null
  echo "--- windows (bottom to top)"; stacking_names 2>/dev/null
  exit 1
}

# Evaluates the condition $2 until it holds, or fails the test after the
# timeout.
wait_for() {
  local what=$1 condition=$2
  local end=$((SECONDS + timeout_s))
  until eval "$condition" >/dev/null 2>&1; do
    ((SECONDS < end)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# --- the X server, the window manager
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for "the X server" 'test -s "$work/display"'
export DISPLAY=":$(head -n1 "$work/display")"
wait_for "the X server to answer" 'xprop -root _NET_ACTIVE_WINDOW'
if ((with_wm)); then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  wait_for "openbox" wm_running
fi

# --- the simulated device and the program
mkdir -p "$work/ports" "$work/log"
export VELTRONA_PORTS=$work/ports VELTRONA_DEBUG=1 VELTRONA_LOG_DIR=$work/log
export VELTRONA_LOG_TEXT_PORT=0 VELTRONA_LOG_DATA_PORT=0 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
printf '0003AABBCC0002DDEE' >"$work/update.enc"
sim_args=(--com 64 --port-map "$work/ports")
case $case_name in
  success) sim_args+=(--power-cycle 50 --expect-file "$work/update.enc") ;;
  close-main) sim_args+=(--power-cycle 80 --script "d1500:11,d1500:11") ;;
  stop-transfer) sim_args+=(--power-cycle 20 --script "d1500:11,d1500:11") ;;
  stop-box) sim_args+=(--power-cycle 20 --expect-file "$work/update.enc") ;;
  *) sim_args+=(--no-answer) ;;
esac
"$sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
pids+=($sim_pid)
wait_for "the simulator's port" 'test -L "$work/ports/com64"'
slave=$(readlink "$work/ports/com64")

"$veltrona" >"$work/veltrona.out" 2>"$work/veltrona.err" &
app_pid=$!
pids+=($app_pid)

log_has() { grep -qF -- "$1" "$work/log/debug_log.txt" 2>/dev/null; }
log_count() { grep -cF -- "$1" "$work/log/debug_log.txt" 2>/dev/null || true; }
# Alive and not yet ended (an ended child stays as a zombie until waited for).
running() { [ -r "/proc/$app_pid/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$app_pid/stat"; }
# The program's visible top-level windows named $1 (xdotool matches without case).
windows_named() { xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null; }
state_message() { windows_named "Start Update" | head -n1; }
state_message_up() { [ -n "$(state_message)" ]; }
state_message_gone() { [ -z "$(state_message)" ]; }
# A message box: a dialog window named "veltrona" (tooltips and list popups
# carry that name too).
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
result_box() {
  local id
  for id in $(windows_named veltrona); do
    if [ "$id" != "$main" ] && is_dialog "$id"; then echo "$id"; return; fi
  done
}
result_box_up() { [ -n "$(result_box)" ]; }
# Any dialog of the program other than the main window and the state message.
file_dialog_up() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
    [ "$id" != "$main" ] && is_dialog "$id" && [ "$id" != "$(state_message)" ] && return 0
  done
  return 1
}
port_closed() { ! ls -l "/proc/$app_pid/fd" 2>/dev/null | grep -q -- "-> $slave\$"; }
stacking_names() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed 's/.*= //'
  done
}

wait_for "the main window" 'test -n "$(windows_named Veltrona)"'
main=$(windows_named Veltrona | head -n1)


# Keys for the window that has the keyboard now.
keys() { xdotool key --delay 30 "$@"; }
focus_main() {
  if ((with_wm)); then xdotool windowactivate --sync "$main"; else xdotool windowfocus --sync "$main"; fi
}
main_has_focus() { [ "$(xdotool getwindowfocus)" = "$main" ] || [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }

# A click on the "COM Port" tab (the tab control sits at 7,7 of the 351 x 198
# dialog units of template 102) puts the keyboard on the tab bar; from there
# the page's tab order is port list, baud list, "Search new port", file
# field, "Browse", "Program".
click_com_port_tab() {
  focus_main
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" $((WIDTH * 7 / 351 + 24)) $((HEIGHT * 7 / 198 + 8)) click 1
}

# Port (COM64, the last entry), baud rate 115200 and the file, then
# "Program" by Space.
choose_and_program() {
  click_com_port_tab
  keys Tab End Tab Down Down Tab Tab
  xdotool type --delay 5 "$work/update.enc"
  keys Tab Tab space
}

press_program_again() {
  click_com_port_tab
  keys Tab Tab Tab Tab Tab Tab space
}

# Centre of the Cancel button: template 130 is 219 x 83 dialog units, Cancel
# at 162,62, 50 x 14; the window is exactly the template's size.
click_cancel() {
  local id=$1 width height
  eval "$(xdotool getwindowgeometry --shell "$id")"
  width=$WIDTH height=$HEIGHT
  xdotool mousemove --window "$id" $((width * 187 / 219)) $((height * 69 / 83)) click 1
}

waiting_line="OnButton_Program() - waiting for BootLoader"

# A press of "Program" that is waiting for the bootloader, message in front.
start_waiting() {
  local presses_before
  presses_before=$(log_count "$waiting_line")
  "$@"
  wait_for "the state message" state_message_up
  wait_for "the wait for the bootloader" 'test "$(log_count "$waiting_line")" -gt "$presses_before"'
}

# After a Cancel: the message gone, no box, the port given back (the
# simulator then ends, as a device's port would be free), and the main window
# takes "Program" again (which, with the simulator gone, ends in a box).
expect_cancelled() {
  wait_for "the state message to close" state_message_gone
  wait_for "the port to be closed" port_closed
  result_box_up && fail "a message box after Cancel"
  running || fail "the program ended"
  press_program_again
  wait_for "Program taken again" 'state_message_up || result_box_up'
}

# The state message where the technician sees it: above the main window
# (stacked by the window manager as its transient, or mapped last without
# one) and with the keyboard.
message_above_main() {
  local order message=$1
  if ((with_wm)); then
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n')
  else
    # xwininfo lists the top window first.
    order=$(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | xargs printf '%d\n' | tac)
  fi
  # Bottom to top: the message comes after the main window.
  echo "$order" | sed -n "/^$main\$/,\$p" | grep -qx "$message"
}
expect_message_in_front() {
  local message
  message=$(state_message)
  wait_for "the state message above the main window" 'message_above_main "$message"'
  if ((with_wm)); then
    local transient
    transient=$(xprop -id "$message" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')
    ((transient == main)) || fail "the state message is transient for $transient, not for the main window $main"
  fi
  wait_for "the keyboard in the state message" 'test "$(xdotool getwindowfocus)" = "$message"'
  state_message_up || fail "the state message closed before it was seen in front"
}

# How long a stopped program may take to end: the next wait is at most a few
# milliseconds away, the rest is closing windows and writing the log.
stop_ms=${VELTRONA_X11_STOP_MS:-2500}

# Sends signal $1 (INT, TERM, HUP) and expects the program to end within
# stop_ms with 128 + its number and exactly one line of its own on stderr.
expect_stopped_by() {
  local signal=$1 number start elapsed code
  number=$(kill -l "$signal")
  start=$(date +%s%N)
  kill -s "$signal" "$app_pid"
  while running; do
    elapsed=$((($(date +%s%N) - start) / 1000000))
    ((elapsed < stop_ms)) || fail "still running ${elapsed} ms after SIG$signal"
    sleep 0.02
  done
  wait "$app_pid"
  code=$?
  ((code == 128 + number)) || fail "exit status $code after SIG$signal, not $((128 + number))"
  local line="veltrona: stopped by SIG$signal; the port was closed and released"
  [ "$(grep -c '^veltrona:' "$work/veltrona.err")" = 1 ] && grep -qxF -- "$line" "$work/veltrona.err" ||
    fail "stderr is not the one line \"$line\""
  # The log's worker drained its queue before the process ended: the last
  # line the page wrote is in the file.
  [ -z "${2:-}" ] || log_has "$2" || fail "the log lacks \"$2\""
  log_has "~OnButton_Program() - finished" && [ "$case_name" != stop-box ] && fail "a result after the stop"
  true
}

case $case_name in
  stop-idle)
    expect_stopped_by INT
    ;;
  stop-wait)
    start_waiting choose_and_program
    expect_stopped_by TERM "~OnButton_Program() - stopped on request"
    ;;
  stop-transfer)
    # Each frame is answered after 1.5 s: the stop comes while the link
    # waits for the first answer.
    start_waiting choose_and_program
    wait_for "the transfer" 'log_has "OnButton_Program() - send update"'
    expect_stopped_by HUP "~OnButton_Program() - stopped on request"
    log_has "~COM_UpdateAVR() - stopped on request" || fail "the link did not stop on the request"
    ;;
  stop-box)
    start_waiting choose_and_program
    wait_for "the result box" result_box_up
    expect_stopped_by TERM "~OnButton_Program() - finished (Programming successful)"
    ;;
  stop-dialog)
    # Port and baud rate chosen, then "Browse".
    click_com_port_tab
    keys Tab End Tab Down Down Tab Tab Tab space
    wait_for "the file dialog" file_dialog_up
    expect_stopped_by TERM
    ;;
  success)
    # The device answers after a power cycle of 50 requests (about 3 s), so
    # the message is seen in front before the handshake succeeds.
    start_waiting choose_and_program
    expect_message_in_front
    wait_for "the result box" result_box_up
    # The log is written by its own thread, just after the line is queued.
    wait_for "the success line in the log" 'log_has "~OnButton_Program() - finished (Programming successful)"'
    wait_for "the keyboard in the box" 'test "$(xdotool getwindowfocus)" = "$(result_box)"'
    keys Return
    wait_for "the box to close" 'test -z "$(result_box)"'
    # The simulator ends once the image is complete and the port closed.
    wait_for "the simulator to end" '! test -L "$work/ports/com64"'
    wait "$sim_pid" || fail "simulator: $(cat "$work/sim.err")"
    # Usable again: "Program" is taken (the port is gone, so it ends in a box).
    press_program_again
    wait_for "Program taken again" 'result_box_up'
    wait_for "the keyboard in the box" 'test "$(xdotool getwindowfocus)" = "$(result_box)"'
    keys Return
    wait_for "the box to close" 'test -z "$(result_box)"'
    # Idle again, the window closes (by the window manager's close) and the
    # program ends with status 0 (in a sanitizer build also free of reports).
    ((with_wm)) || { echo "passed: $case_name"; exit 0; }
    wmctrl -i -c "$main"
    wait_for "the program to end" '! running'
    wait "$app_pid"
    code=$?
    ((code == 0)) || fail "exit status $code after closing the window"
    ;;
  cancel-mouse)
    start_waiting choose_and_program
    click_cancel "$(state_message)"
    expect_cancelled
    ;;
  cancel-space | cancel-return)
    start_waiting choose_and_program
    wait_for "the keyboard in the state message" 'test "$(xdotool getwindowfocus)" = "$(state_message)"'
    # Escape is no Cancel: the wait goes on through a few more attempts.
    attempts=$(log_count "COM_SynchroniseBootloader()")
    keys Escape
    wait_for "more attempts after Escape" 'test "$(log_count "COM_SynchroniseBootloader()")" -gt $((attempts + 4))'
    state_message_up || fail "Escape closed the state message"
    if [ "$case_name" = cancel-space ]; then keys space; else keys Return; fi
    expect_cancelled
    ;;
  close-main)
    # The device answers after 80 requests (about 5 s), then slowly.
    start_waiting choose_and_program
    expect_message_in_front
    wmctrl -i -c "$main"
    # The close is ignored: the wait goes on with the message in front.
    attempts=$(log_count "COM_SynchroniseBootloader()")
    wait_for "more attempts after the close" 'test "$(log_count "COM_SynchroniseBootloader()")" -gt $((attempts + 2))'
    running || fail "the program ended when its window was closed during the wait"
    expect_message_in_front
    # The transfer: the device answers after its power cycle, slowly.
    wait_for "the transfer" 'log_has "OnButton_Program() - send update"'
    wmctrl -i -c "$main"
    wait_for "the result box" result_box_up
    running || fail "the program ended when its window was closed during the transfer"
    wait_for "the success line in the log" 'log_has "~OnButton_Program() - finished (Programming successful)"'
    ;;
  stacking)
    start_waiting choose_and_program
    expect_message_in_front
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

case $case_name in
  success | stop-*) ;;
  *) running || fail "the program ended" ;;
esac
echo "passed: $case_name"

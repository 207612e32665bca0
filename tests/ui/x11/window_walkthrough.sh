#!/usr/bin/env bash
# The real veltrona program with an empty command line on a private X server
# under openbox, driven only through the X server (xdotool, wmctrl), against
# the simulated bootloader mapped as COM64 (the last entry of the port list).
#
# Usage: window_walkthrough.sh CASE VELTRONA VELTRONA_SIM X_CLIPBOARD_TEXT [--no-wm]
#   success          Program, the state message in front, the device answers
#                    -> the box says "Programming successful", the simulator
#                    got the image byte for byte, window usable again
#   cancel-mouse     Cancel clicked during the wait
#   cancel-space     Cancel by Space during the wait (Escape first: no Cancel)
#   cancel-return    Cancel by Return during the wait (Escape first: no Cancel)
#   close-main       closing the main window during the wait and the transfer
#   stacking         the state message above the main window, with the focus
#   vanish-cancel    the device's cable pulled during the wait, then Cancel
#                    clicked: the message gone within 1 s, no box, the
#                    port free (also when it is back), Program works again
#   vanish-return    the cable pulled during the wait and plugged in again:
#                    the update goes through as in success
#   stop-idle        SIGINT while the window is idle
#   stop-wait        SIGTERM during the wait for the bootloader
#   stop-transfer    SIGHUP during a slow transfer
#   stop-box         SIGTERM while the result box is open
#   stop-dialog      SIGTERM while the file dialog is open
#                    -> each ends the program at once with 128 + the signal's
#                    number and one stderr line, the log written to the end
# Exit 0 passed, 1 failed, 77 skipped (a tool is missing).
set -u

case_name=${1:?case} veltrona=${2:?veltrona} sim=${3:?veltrona-sim} clipboard_text=${4:?x_clipboard_text}
with_wm=1
[ "${5:-}" = "--no-wm" ] && with_wm=0

for tool in Xvfb xdotool xprop xwininfo wmctrl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
if ((with_wm)) && ! command -v openbox >/dev/null 2>&1; then echo "openbox not found: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib/x-display.sh
. "$here/../../../tools/lib/x-display.sh"
# shellcheck source=tests/ui/x11/walkthrough_steps.sh
. "$here/walkthrough_steps.sh"

# A loaded 2-core machine and a sanitizer build are slow to start windows.
x_timeout_s=${VELTRONA_X11_TIMEOUT:-60}
work=$(mktemp -d)
main=
trap 'stop_started; rm -rf "$work"' EXIT

fail() {
  echo "FAILED ($case_name): $*"
  echo "--- veltrona stderr"; cat "$work/veltrona.err" 2>/dev/null
  echo "--- Xvfb, openbox"; cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null
  print_log_and_windows
  exit 1
}

# --- the X server, the window manager
x_start_server "$work"
pids+=("$x_server_pid")
if ((with_wm)); then
  x_start_openbox "$work"
  pids+=("$x_wm_pid")
fi

# --- the simulated device and the program
mkdir -p "$work/ports" "$work/log"
export VELTRONA_PORTS=$work/ports VELTRONA_DEBUG=1 VELTRONA_LOG_DIR=$work/log
export VELTRONA_LOG_TEXT_PORT=0 VELTRONA_LOG_DATA_PORT=0 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
printf '0003AABBCC0002DDEE' >"$work/update.enc"
typed_update_path=$work/update.enc
sim_args=(--com 64 --port-map "$work/ports")
case $case_name in
  stop-transfer) sim_args+=(--power-cycle 20 --script "d1500:11,d1500:11") ;;
  stop-box) sim_args+=(--power-cycle 20 --expect-file "$work/update.enc") ;;
  *) add_shared_case_sim_options "$case_name" ;;
esac
"$sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
pids+=($sim_pid)
wait_for "the simulator's port" 'test -L "$work/ports/com64"'

"$veltrona" >"$work/veltrona.out" 2>"$work/veltrona.err" &
app_pid=$!
pids+=($app_pid)
window_scope=(--pid "$app_pid")

# Any dialog of the program other than the main window and the state message.
file_dialog_up() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
    [ "$id" != "$main" ] && is_dialog "$id" && [ "$id" != "$(state_message)" ] && return 0
  done
  return 1
}
# The program holds its port itself (the window program takes the place of
# the one started, under the same process number).
session_pids() { echo "$app_pid"; }
port_closed() { port_released; }

# The box in front says $1. The X server knows only its caption; Ctrl+C in a
# message box copies caption, text and buttons to the clipboard, each part
# after a line of dashes, which is read back from the X clipboard.
check_result_box() {
  local copied text rule=---------------------------
  keys ctrl+c
  wait_for "the box's text on the clipboard" \
    'copied=$("$clipboard_text") && test "$(sed -n 2p <<<"$copied")" = veltrona'
  [ "$(sed -n 1p <<<"$copied")" = "$rule" ] || fail "the clipboard holds no message box: $copied"
  # The text runs from the fourth line to the next rule (a line feed of its own
  # ends it).
  text=$(sed -n "4,/^$rule\$/p" <<<"$copied" | sed '$d')
  [ "$text" = "$1" ] || fail "the box says \"$text\", not \"$1\""
}

wait_for "the main window" 'test -n "$(windows_named Veltrona)"'
main=$(windows_named Veltrona | head -n1)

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
  *)
    run_shared_case "$case_name" || { echo "unknown case $case_name"; exit 2; }
    ;;
esac

case $case_name in
  success | vanish-* | stop-*) ;;
  *) running || fail "the program ended" ;;
esac
echo "passed: $case_name"

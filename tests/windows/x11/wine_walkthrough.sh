#!/usr/bin/env bash
# The Windows program (veltrona.exe) with an empty command line under Wine,
# driven only through the X server (xdotool, wmctrl) as a person would,
# against the Linux simulator on a pseudo-terminal mapped as COM64 (the last
# entry of the port list) in the Wine prefix. The X server knows the windows'
# captions only; what a box says and what is enabled is read with ui_probe.exe
# (reading only, it never drives the program).
#
# Runs inside tools/wine-x-session (DISPLAY, WINE, WINEPREFIX set):
#   tools/wine-x-session wine_walkthrough.sh CASE VELTRONA_EXE VELTRONA_SIM UI_PROBE_EXE
#   layout           every control inside the main window; "Version" and
#                    "COM Port" picked on the tab bar by keys; the picture
#                    in the size of the resolution (VELTRONA_WINE_DPI)
#   success          Program, the state message in front, the device answers
#                    -> the box says "Programming successful", the version
#                    line is filled in, the window usable again, closing it
#                    ends the program with status 0
#   cancel-mouse     port, file field and Program by the mouse, Cancel
#                    clicked during the wait
#   cancel-space     Cancel by Space during the wait (Escape first: no Cancel)
#   cancel-return    Cancel by Return during the wait (Escape first: no Cancel)
#   close-main       closing the main window (and the message) during the
#                    wait, the main window during the transfer
#   stacking         the state message above the main window and transient
#                    for it, with the keyboard; the main window disabled
#   blocked-click    a real click on "Program" of the disabled main window
#                    during the wait starts nothing
#   vanish-cancel    the device's cable pulled during the wait, then Cancel
#                    clicked: the message gone within 1 s, no box, the
#                    port free (also when it is back), Program works again
#   vanish-return    the cable pulled during the wait and plugged in again:
#                    the update goes through as in success
#   pictures         no test: the README's pictures (tools/screenshots --windows)
# Exit 0 passed, 1 failed.
set -u

case_name=${1:?case} exe=${2:?veltrona.exe} sim=${3:?veltrona-sim} probe_exe=${4:?ui_probe.exe}
: "${WINE:?run inside tools/wine-x-session}" "${WINEPREFIX:?run inside tools/wine-x-session}"
# The program runs from a folder of its own.
exe=$(realpath "$exe") probe_exe=$(realpath "$probe_exe")

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib/x-display.sh
. "$here/../../../tools/lib/x-display.sh"
# shellcheck source=tools/lib/wine.sh
. "$here/../../../tools/lib/wine.sh"
# shellcheck source=tests/ui/x11/walkthrough_steps.sh
. "$here/../../ui/x11/walkthrough_steps.sh"

with_wm=0
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && with_wm=1
# Wine starts windows more slowly than a native program.
x_timeout_s=${VELTRONA_X11_TIMEOUT:-60}
work=$(mktemp -d)
wine_port=$(wine_test_port_link)
main=
firmware_folder=
trap 'stop_started; rm -f "$wine_port"; rm -rf "$work" ${firmware_folder:+"$firmware_folder"}' EXIT

fail() {
  echo "FAILED ($case_name): $*"
  echo "--- veltrona.exe output"; cat "$work/veltrona.out" 2>/dev/null
  echo "--- simulator"; cat "$work/sim.err" 2>/dev/null
  print_log_and_windows
  echo "--- what the desktop shows"; "$WINE" "$probe_exe" 2>&1
  exit 1
}


# --- the simulated device, COM64 for Wine (see wine_test_port_link)
mkdir -p "$work/ports" "$work/log"
printf '0003AABBCC0002DDEE' >"$work/update.enc"
typed_update_path=$(windows_path "$work/update.enc")
sim_args=(--com 64 --port-map "$work/ports")
if [ "$case_name" = pictures ]; then
  # The file where a technician would keep it; the device answers after
  # about 6 s, time enough for a picture of the state message.
  firmware_folder=$WINEPREFIX/drive_c/firmware
  mkdir -p "$firmware_folder"
  cp "$work/update.enc" "$firmware_folder/update.enc"
  typed_update_path='C:\firmware\update.enc'
  sim_args+=(--power-cycle 100 --expect-file "$work/update.enc")
else
  add_shared_case_sim_options "$case_name"
fi
"$sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
pids+=($sim_pid)
wait_for "the simulator's port" 'test -L "$work/ports/com64"'
# To the simulator's link, not to its pseudo-terminal: Wine follows the
# chain on every open, so a port that comes back is found where it is now,
# and once the simulator has ended the chain leads nowhere. A link to the
# pseudo-terminal itself would outlive it, and the system hands its number to
# the next one made, on this machine another test's simulator, which the
# program would then open and update.
ln -sfn "$work/ports/com64" "$wine_port"

# --- the program, from a folder of its own (Wine's current folder is Z:...)
export VELTRONA_DEBUG=1 VELTRONA_LOG_DIR
VELTRONA_LOG_DIR=$(windows_path "$work/log")
export VELTRONA_LOG_TEXT_PORT=0 VELTRONA_LOG_DATA_PORT=0
(cd "$work" && exec "$WINE" "$exe") >"$work/veltrona.out" 2>&1 </dev/null &
app_pid=$!
pids+=($app_pid)
# Only the program's windows are on this X server.
window_scope=()

# The simulator ends once nobody holds the pty: under Wine the program and
# the wineserver both hold it while the port is open.
port_closed() { ! test -L "$work/ports/com64"; }
# The processes of this Wine prefix: the program and the wineserver, which
# holds the files of the program's handles (and this script's own).
session_pids() { grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }

# --- what the desktop shows, read through ui_probe.exe
probe() { "$WINE" "$probe_exe" >"$work/probe.txt" 2>&1 || fail "ui_probe.exe failed: $(cat "$work/probe.txt")"; }
# The line of the visible top-level window captioned $1 (after probe).
top_line() { grep -F -- "\"$1\"" "$work/probe.txt" | grep -m1 '^top '; }
top_handle() { top_line "$1" | cut -d' ' -f2; }
# The line of control $2 of the top-level window whose handle is $1.
control_line() { grep -m1 "^control $1 $2 " "$work/probe.txt"; }
# The text of a probe line, between its last pair of quotes.
text_of() { sed 's/^[^"]*"\(.*\)"$/\1/'; }
# The rectangle of a probe line: left top width height (screen pixels).
rect_of() { grep -o 'at [0-9-]*,[0-9-]* [0-9]*x[0-9]*' <<<"$1" | tr ',x' '  ' | cut -d' ' -f2-; }
# Clicks the centre of the rectangle of a probe line.
click_line() {
  local x y w h
  read -r x y w h < <(rect_of "$1")
  [ -n "$h" ] || fail "no rectangle in: $1"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

main_handle() { top_handle Veltrona; }
# Control $2 of window $1 is "$3" (class, enabled, visible) with the text $4.
expect_control() {
  local line
  line=$(control_line "$1" "$2")
  [[ "$line" == *" $3 at "*" \"$4\"" ]] || fail "control $2 is not $3 \"$4\": $line"
}
# Every visible control of the main window lies inside it: a page that
# outgrows the window would cut off its buttons.
expect_inside_main() {
  local left top width height line x y w h
  read -r left top width height < <(rect_of "$(top_line Veltrona)")
  while read -r line; do
    read -r x y w h < <(rect_of "$line")
    ((x >= left && y >= top && x + w <= left + width && y + h <= top + height)) ||
      fail "outside the main window ($left,$top ${width}x$height): $line"
  done < <(grep "^control $(main_handle) .* visible at " "$work/probe.txt")
}
expect_main_disabled() {
  probe
  top_line Veltrona | grep -q ' disabled ' || fail "the main window is enabled: $(top_line Veltrona)"
}

# The box in front says $1 (a hook of the shared success case); the page
# shows the bootloader version the simulator answered with (1.00).
check_result_box() {
  probe
  local main_hwnd box text version
  main_hwnd=$(main_handle)
  box=$(grep "^top .* owner=$main_hwnd " "$work/probe.txt" | grep -v '"Start Update"$' | head -n1 | cut -d' ' -f2)
  [ -n "$box" ] || fail "no box owned by the main window"
  # A message box shows its text in the static control 0xFFFF.
  text=$(control_line "$box" 65535 | text_of)
  [ "$text" = "$1" ] || fail "the box says \"$text\", not \"$1\""
  top_line Veltrona | grep -q ' disabled ' || fail "the main window takes input under its box"
  version=$(control_line "$main_hwnd" 1011 | text_of)
  [ "$version" = "Bootloader version 1.00" ] || fail "the version line reads \"$version\""
}

# The open list of a drop-down list: a top-level window without caption.
dropped_list() { grep -m1 '^top .* ""$' "$work/probe.txt"; }

# Port (the last entry, COM64), file and "Program" with the mouse; the baud
# rate (115200) with the keys of its open list.
choose_and_program_by_mouse() {
  local main_hwnd x y w h
  probe
  main_hwnd=$(main_handle)
  click_line "$(control_line "$main_hwnd" 1014)"
  wait_for "the port list" 'probe; test -n "$(dropped_list)"'
  read -r x y w h < <(rect_of "$(dropped_list)")
  xdotool mousemove $((x + w / 2)) $((y + h - 6)) click 1
  wait_for "the port list to close" 'probe; test -z "$(dropped_list)"'
  expect_control "$main_hwnd" 1014 "ComboBox enabled visible" "COM 64"
  click_line "$(control_line "$main_hwnd" 1015)"
  wait_for "the baud list" 'probe; test -n "$(dropped_list)"'
  keys Down Down Return
  wait_for "the baud list to close" 'probe; test -z "$(dropped_list)"'
  expect_control "$main_hwnd" 1015 "ComboBox enabled visible" "115200"
  click_line "$(control_line "$main_hwnd" 1003)"
  xdotool type --delay 5 "$typed_update_path"
  wait_for "Program enabled" 'probe; control_line "$main_hwnd" 1006 | grep -q " enabled visible "'
  click_line "$(control_line "$main_hwnd" 1006)"
}

# Saves the rectangle around the windows $2... with their frames as $1 in
# VELTRONA_PICTURES.
take_picture() {
  local name=$1 id left top right bottom x y w h
  shift
  # What was just shown is painted by Wine on its next turn; there is
  # nothing to wait on for that.
  sleep 0.5
  for id in "$@"; do
    read -r x y w h < <(x_frame_rect "$id")
    if [ -z "${left:-}" ]; then left=$x top=$y right=$((x + w)) bottom=$((y + h)); continue; fi
    ((x < left)) && left=$x
    ((y < top)) && top=$y
    ((x + w > right)) && right=$((x + w))
    ((y + h > bottom)) && bottom=$((y + h))
  done
  "$VELTRONA_GRAB" "$VELTRONA_PICTURES/$name" "$left" "$top" $((right - left)) $((bottom - top)) ||
    fail "no picture $name"
}

wait_for "the main window" 'test -n "$(windows_named Veltrona)" || ! running'
running || fail "the program ended before its window was seen"
main=$(windows_named Veltrona | head -n1)

case $case_name in
  layout)
    probe
    expect_inside_main
    expect_control "$(main_handle)" 1006 "Button disabled visible" "Program"
    # The tab bar has the keyboard after a click on it; Right picks "Version".
    click_com_port_tab
    keys Right
    wait_for "the version page" 'probe; control_line "$(main_handle)" 108 | grep -q " visible "'
    control_line "$(main_handle)" 104 | grep -q " hidden " || fail "the COM Port page is still shown"
    expect_inside_main
    expect_control "$(main_handle)" 1008 "Static enabled visible" 'Vers.: 1.1.2.3\n(15.03.2007)'
    # The picture drawn for the session's resolution (300 x 63 at 96 dpi).
    dpi=${VELTRONA_WINE_DPI:-96}
    # (1012 of the visible page: the COM Port page has a 1012 too.)
    read -r _ _ w h < <(rect_of "$(grep "^control $(main_handle) 1012 Static enabled visible " "$work/probe.txt")")
    ((w == (300 * dpi + 48) / 96 && h == (63 * dpi + 48) / 96)) ||
      fail "the picture is ${w}x$h at $dpi dpi"
    keys Left
    wait_for "the COM Port page again" 'probe; control_line "$(main_handle)" 104 | grep -q " visible "'
    ;;
  stacking)
    run_shared_case stacking
    expect_main_disabled
    message=$(top_handle "Start Update")
    control_line "$message" 1008 | text_of | grep -q '^Please switch of the power supply' ||
      fail "the state message reads: $(control_line "$message" 1008)"
    control_line "$message" 2 | grep -q ' enabled visible ' || fail "Cancel is not usable: $(control_line "$message" 2)"
    ;;
  blocked-click)
    start_waiting choose_and_program
    expect_message_in_front
    expect_main_disabled
    program_button=$(control_line "$(main_handle)" 1006)
    read -r x y w h < <(rect_of "$program_button")
    read -r mx my mw mh < <(rect_of "$(top_line "Start Update")")
    # The click lands on the button, not on the message over the window.
    ((x + w / 2 < mx || x + w / 2 >= mx + mw || y + h / 2 < my || y + h / 2 >= my + mh)) ||
      fail "Program lies under the state message"
    presses=$(log_count "$waiting_line")
    attempts=$(log_count "COM_SynchroniseBootloader()")
    click_line "$program_button"
    # The wait goes on through a few attempts with nothing new started.
    wait_for "more attempts after the click" 'test "$(log_count "COM_SynchroniseBootloader()")" -gt $((attempts + 4))'
    [ "$(log_count "$waiting_line")" = "$presses" ] || fail "the click on Program of the disabled main window was taken"
    [ "$(windows_named "Start Update" | wc -l)" = 1 ] || fail "a second state message"
    # And the message still takes its Cancel.
    probe
    click_line "$(control_line "$(top_handle "Start Update")" 2)"
    expect_cancelled
    ;;
  cancel-mouse)
    # All with the mouse: the port, the file's field, Program and Cancel.
    start_waiting choose_and_program_by_mouse
    probe
    click_line "$(control_line "$(top_handle "Start Update")" 2)"
    expect_cancelled
    ;;
  pictures)
    # Not a test: tools/screenshots --windows takes the README's pictures
    # this way, of a real update. VELTRONA_PICTURES is the folder,
    # VELTRONA_GRAB the program that saves a rectangle of the screen;
    # VELTRONA_PICTURE_PREFIX starts the files' names (windows-).
    : "${VELTRONA_PICTURES:?}" "${VELTRONA_GRAB:?}"
    start_waiting choose_and_program
    expect_message_in_front
    take_picture "${VELTRONA_PICTURE_PREFIX:-windows-}"state-message.png "$main" "$(state_message)"
    wait_for "the result box" result_box_up
    wait_for "the keyboard in the box" 'test "$(xdotool getwindowfocus)" = "$(result_box)"'
    check_result_box "Programming successful"
    take_picture "${VELTRONA_PICTURE_PREFIX:-windows-}"result-message.png "$(result_box)"
    keys Return
    wait_for "the box to close" 'test -z "$(result_box)"'
    take_picture "${VELTRONA_PICTURE_PREFIX:-windows-}"main-window-com-port.png "$main"
    click_com_port_tab
    keys Right
    wait_for "the version page" 'probe; control_line "$(main_handle)" 108 | grep -q " visible "'
    take_picture "${VELTRONA_PICTURE_PREFIX:-windows-}"main-window-version.png "$main"
    ;;
  *) run_shared_case "$case_name" || { echo "unknown case $case_name"; exit 2; } ;;
esac

case $case_name in
  success | vanish-*) ;;
  *) running || fail "the program ended" ;;
esac
echo "passed: $case_name"

# The steps of a walkthrough of the main window through the X server only
# (xdotool, wmctrl), shared by the Linux program's walkthrough and the
# Windows program's under Wine. Source it from bash after
# tools/lib/x-display.sh.
#
# The driver sets: work (its folder; the log in $work/log, the simulator's
# stdout and stderr in $work/sim.out and $work/sim.err), with_wm (1 under
# openbox), window_scope (xdotool search options that narrow a search to the
# program), typed_update_path (the update file as typed into the file field),
# app_pid, sim_pid, and main (the main window, once up), and adds what it
# starts to pids (stop_started ends them); and defines fail, port_closed
# (the program no longer holds the simulator's port), session_pids (the
# processes that can hold it for the program) and check_result_box TEXT (the
# box in front says TEXT).

# The processes the driver started, in the order it started them.
pids=()
stop_started() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}

# For a failure's report: the end of the log and the windows on the screen.
print_log_and_windows() {
  echo "--- log (end)"; tail -n 8 "$work/log/debug_log.txt" 2>/dev/null
  echo "--- windows (bottom to top)"; x_stacking_names 2>/dev/null
}

# The program is alive and has not yet ended (an ended child stays as a
# zombie until waited for).
running() { [ -r "/proc/$app_pid/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$app_pid/stat"; }

log_has() { grep -qF -- "$1" "$work/log/debug_log.txt" 2>/dev/null; }
log_count() { grep -cF -- "$1" "$work/log/debug_log.txt" 2>/dev/null || true; }
# The program's visible top-level windows named $1 (xdotool matches without case).
windows_named() { xdotool search --all --onlyvisible "${window_scope[@]}" --name "^$1\$" 2>/dev/null; }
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

# The simulator's stderr holds $1.
sim_says() { grep -qF -- "$1" "$work/sim.err" 2>/dev/null; }

# No process of the program's holds the simulator's port: neither the one it
# has now nor one that vanished (a pseudo-terminal that vanished while held
# shows as deleted; its number may be another's by now, so only that counts).
# The simulator prints the path of each port it makes on its stdout.
port_released() {
  local ports=() tests=() folders=() path pid
  mapfile -t ports <"$work/sim.out"
  ((${#ports[@]})) || return 0
  for path in "${ports[@]}"; do tests+=(-lname "$path (deleted)" -o); done
  tests+=(-lname "${ports[-1]}")
  for pid in $(session_pids); do [ "$pid" = "$sim_pid" ] || folders+=("/proc/$pid/fd"); done
  ((${#folders[@]})) || return 0
  # One look through all of them: a process started per folder is slow.
  [ -z "$(find "${folders[@]}" -maxdepth 1 \( "${tests[@]}" \) -print -quit 2>/dev/null)" ]
}

# Keys for the window that has the keyboard now.
keys() { xdotool key --delay 30 "$@"; }
focus_main() {
  if ((with_wm)); then xdotool windowactivate --sync "$main"; else xdotool windowfocus --sync "$main"; fi
}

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
  xdotool type --delay 5 "$typed_update_path"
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

# Where Cancel lies is known from the template: nothing to read first (under
# Wine that would be another program's start) between the decision and the
# click.
press_cancel_by_mouse() { click_cancel "$(state_message)"; }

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

# The device's cable pulled during the wait (the simulator's port vanished),
# and the program saw its port go.
expect_port_pulled() {
  wait_for "the port to be pulled" 'sim_says "vanished as asked"'
  wait_for "the program to see its port vanish" 'log_has "COM_WaitForBootloader() - COM64" && log_has "vanished (error"'
}

# A click on Cancel ends the wait within a second: the state message closes.
expect_message_gone_within_1s() {
  local start elapsed
  start=$(date +%s%N)
  until state_message_gone; do
    elapsed=$((($(date +%s%N) - start) / 1000000))
    ((elapsed <= 1000)) || fail "the state message is still up ${elapsed} ms after the click on Cancel"
    sleep 0.02
  done
}

# The update through to its end: the box in front says "Programming
# successful", the simulator got the image byte for byte, "Program" is taken
# again, and closing the window (under a window manager) ends the program
# with status 0.
expect_successful_update() {
  local code
  wait_for "the result box" result_box_up
  # The log is written by its own thread, just after the line is queued.
  wait_for "the success line in the log" 'log_has "~OnButton_Program() - finished (Programming successful)"'
  wait_for "the keyboard in the box" 'test "$(xdotool getwindowfocus)" = "$(result_box)"'
  check_result_box "Programming successful"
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
  ((with_wm)) || return 0
  wmctrl -i -c "$main"
  wait_for "the program to end" '! running'
  wait "$app_pid"
  code=$?
  ((code == 0)) || fail "exit status $code after closing the window"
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

# The cases both programs share; returns 1 for a case it does not know.
run_shared_case() {
  local attempts
  case $1 in
    success)
      # The device answers after a power cycle of 50 requests (about 3 s),
      # so the message is seen in front before the handshake succeeds.
      start_waiting choose_and_program
      expect_message_in_front
      expect_successful_update
      ;;
    vanish-cancel)
      # The device's cable is pulled after 3 requests and plugged in again
      # 2.5 s later, after the Cancel.
      start_waiting choose_and_program
      expect_port_pulled
      # The dead port is given up at once (held, it would keep its name from
      # the device when it comes back), while the message stays up.
      wait_for "the vanished port to be given up" port_released
      state_message_up || fail "the state message closed when the port vanished"
      press_cancel_by_mouse
      expect_message_gone_within_1s
      log_has "is back and open again" && fail "the port came back before the Cancel: too slow a machine for this case"
      result_box_up && fail "a message box after Cancel"
      running || fail "the program ended"
      # Back after the Cancel, the port stays free for other programs: it is
      # looked for no longer (every 150 ms while the wait ran).
      wait_for "the port to come back" 'sim_says "is back"'
      sleep 0.6
      port_released || fail "the port was opened again after the Cancel"
      # And the next press of "Program" updates the device.
      press_program_again
      wait_for "the second wait" 'test "$(log_count "$waiting_line")" -ge 2'
      expect_successful_update
      ;;
    vanish-return)
      # The device's cable is pulled after 3 requests and plugged in again
      # 1 s later; its bootloader then answers the first request.
      start_waiting choose_and_program
      expect_port_pulled
      wait_for "the port to come back" 'sim_says "is back"'
      wait_for "the program to open it again" 'log_has "is back and open again"'
      expect_successful_update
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
      wait_for "more attempts after Escape" \
        'state_message_gone || test "$(log_count "COM_SynchroniseBootloader()")" -gt $((attempts + 4))'
      state_message_up || fail "Escape closed the state message"
      if [ "$1" = cancel-space ]; then keys space; else keys Return; fi
      expect_cancelled
      ;;
    close-main)
      # The device answers after 80 requests (about 5 s), then slowly.
      start_waiting choose_and_program
      expect_message_in_front
      wmctrl -i -c "$main"
      # The message's own close box is no Cancel either.
      wmctrl -i -c "$(state_message)"
      # Both closes are ignored: the wait goes on with the message in front.
      attempts=$(log_count "COM_SynchroniseBootloader()")
      wait_for "more attempts after the close" \
        'state_message_gone || ! running || test "$(log_count "COM_SynchroniseBootloader()")" -gt $((attempts + 2))'
      running || fail "the program ended when its window was closed during the wait"
      state_message_up || fail "the state message closed by its close box"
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
    *) return 1 ;;
  esac
}

# Adds the simulator's options for a shared case to the array sim_args.
add_shared_case_sim_options() {
  case $1 in
    success) sim_args+=(--power-cycle 50 --expect-file "$work/update.enc") ;;
    close-main) sim_args+=(--power-cycle 80 --script "d1500:11,d1500:11") ;;
    vanish-cancel | vanish-return)
      sim_args+=(--power-cycle 1000 --vanish-after-requests 3 --expect-file "$work/update.enc" --return-after)
      if [ "$1" = vanish-cancel ]; then sim_args+=(2500); else sim_args+=(1000); fi
      ;;
    *) sim_args+=(--no-answer) ;;
  esac
}

#!/usr/bin/env bash
# tools/wine-x-session: what the command finds (a display under openbox, the
# prefix's own server, Wine's paths; a Windows program's window shows up by
# its caption), that the command's status comes back, and that nothing the
# session started outlives it: after a normal end, an overrun and a SIGTERM.
# Usage: wine_x_session_test.sh   (from the source tree, after a Windows
# build in build-win/ or VELTRONA_WIN_BUILD)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
session=$root/tools/wine-x-session
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Writes what the session set up to $work/seen: the display, the window
# manager's process, the prefix, and Wine's programs.
cat >"$work/look.sh" <<'EOF'
out=$1
{
  echo "display=$DISPLAY"
  echo "openbox=$(xprop -root _OPENBOX_PID | grep -o '[0-9]*$')"
  echo "prefix=$WINEPREFIX"
  echo "wine=$WINE"
  echo "wineserver=$WINESERVER"
} >"$out.part"
# Whole or not at all: a reader that sees the file sees every line.
mv "$out.part" "$out"
EOF

# Nothing of the session is left: its X server answers no more, openbox has
# ended, and no process holds the prefix (the wineserver does while it runs).
expect_all_ended() {
  local what=$1 display openbox prefix
  display=$(sed -n 's/^display=//p' "$work/seen")
  openbox=$(sed -n 's/^openbox=//p' "$work/seen")
  prefix=$(sed -n 's/^prefix=//p' "$work/seen")
  [ -n "$display" ] && [ -n "$openbox" ] && [ -n "$prefix" ] || { fail "$what: the session was not seen"; return; }
  xprop -display "$display" -root >/dev/null 2>&1 && fail "$what: the X server $display still answers"
  [ -d "/proc/$openbox" ] && fail "$what: openbox ($openbox) still runs"
  find /proc/[0-9]*/fd -lname "$prefix" 2>/dev/null | grep -q . && fail "$what: a process still holds $prefix"
}

# A normal run: the environment, a Windows program's window found by its
# caption, and the command's status.
"$session" bash -c '
  bash "$1" "$2"
  [ -x "$WINE" ] && [ -x "$WINESERVER" ] || exit 10
  "$WINE" winver >/dev/null 2>&1 &
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "^About Wine" >/dev/null 2>&1 && exit 3
    sleep 0.05
  done
  exit 11' look "$work/look.sh" "$work/seen"
status=$?
((status == 3)) || fail "a normal run: status $status, not the command's 3 (10: no Wine paths, 11: no window)"
expect_all_ended "a normal run"

# An overrun: status 124, a Windows program left running is ended too.
start=$SECONDS
"$session" --timeout 3 bash -c 'bash "$1" "$2"; "$WINE" winver >/dev/null 2>&1 & sleep 60' look "$work/look.sh" "$work/seen" \
  2>"$work/err"
status=$?
((status == 124)) || fail "an overrun: status $status, not 124"
grep -q "overran 3 s" "$work/err" || fail "an overrun: no line says so: $(cat "$work/err")"
((SECONDS - start < 30)) || fail "an overrun took $((SECONDS - start)) s to end"
expect_all_ended "an overrun"

# SIGTERM to the session while a Windows program runs: status 143.
rm -f "$work/seen"
"$session" bash -c 'bash "$1" "$2"; "$WINE" winver >/dev/null 2>&1 & sleep 60' look "$work/look.sh" "$work/seen" &
session_pid=$!
for _ in $(seq 600); do [ -s "$work/seen" ] && break; sleep 0.05; done
kill -TERM "$session_pid"
wait "$session_pid"
status=$?
((status == 143)) || fail "SIGTERM: status $status, not 143"
expect_all_ended "SIGTERM"

((failed)) || echo "passed: wine-x-session"
exit "$failed"

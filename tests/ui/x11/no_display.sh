#!/bin/sh
# An empty command line where no display can be opened: one line on stderr
# and status 1, no abort. Once without DISPLAY, once with a server that is
# not there.
# Usage: no_display.sh VELTRONA
veltrona=${1:?veltrona}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for display in "" ":65000"; do
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 60 "$veltrona" >"$work/out" 2>"$work/err"
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb timeout 60 "$veltrona" >"$work/out" 2>"$work/err"
  fi
  code=$?
  lines=$(wc -l <"$work/err")
  if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "no display" "$work/err" || [ -s "$work/out" ]; then
    echo "FAILED with DISPLAY='$display': status $code, stderr:"
    cat "$work/err"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "passed"
exit "$status"

#!/usr/bin/env bash
# veltrona.exe as scripts call it under cmd: a console program (cmd typed by
# hand and PowerShell wait for those, not for window programs), `cmd /c`
# handing its exit code on, and a batch file that waits for each call, reads
# %ERRORLEVEL% and shows the error lines from standard error.
#
#   tests/windows/script_calls.sh VELTRONA_EXE OBJDUMP
#
# Runs with WINE and WINEPREFIX set (tools/lib/wine.sh); prints "passed:
# script calls" and exits 0, or says what failed and exits 1.
set -u
# shellcheck source=tools/lib/wine.sh
. "$(dirname "$0")/../../tools/lib/wine.sh"
exe=$(realpath "${1:?veltrona.exe}") objdump=${2:?objdump for PE files}
: "${WINE:?}" "${WINEPREFIX:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  tail -n +1 "$work"/*.txt 2>/dev/null
  exit 1
}
expect_line() { grep -qx -- "$2" "$work/$1.txt" || fail "$1: no line \"$2\""; }

subsystem=$("$objdump" -p "$exe" | grep '^Subsystem') || fail "objdump cannot read $exe"
[[ "$subsystem" == *"(Windows CUI)" ]] || fail "veltrona.exe is no console program: $subsystem"

# cmd /c: the program's exit code (-11, a file name too short) comes back.
status=0
"$WINE" cmd /c "$(windows_path "$exe")" /F:short >"$work/cmd.out" 2>&1 </dev/null || status=$?
tr -d '\r' <"$work/cmd.out" >"$work/cmd.txt"
((status == 256 - 11)) || fail "cmd /c ended with status $status, not 245 (-11)"
grep -q '^Dateiname zu kurz' "$work/cmd.txt" || fail "cmd /c: no error line"

# A batch file: each call ends before the next line, with its own code.
# COM63 is no port of the prefix.
program=$(windows_path "$exe")
update=$(windows_path "$work/update.enc")
printf '%s\r\n' '@echo off' \
  "\"$program\" --version" 'echo version exit %ERRORLEVEL%' \
  "\"$program\" /F:short" 'echo short name exit %ERRORLEVEL%' \
  "\"$program\" /C:63 /B:115200 /F:$update /T:1" 'echo update exit %ERRORLEVEL%' \
  'exit /b %ERRORLEVEL%' >"$work/update.bat"
status=0
"$WINE" cmd /c "$(windows_path "$work/update.bat")" >"$work/batch.out" 2>&1 </dev/null || status=$?
tr -d '\r' <"$work/batch.out" >"$work/batch.txt"
expect_line batch "veltrona 1.1.2.3"
expect_line batch "version exit 0"
expect_line batch "short name exit -11"
grep -q '^veltrona: .*COM63' "$work/batch.txt" || fail "batch: no error line naming the port"
expect_line batch "update exit -1"
((status == 255)) || fail "the batch file ended with status $status, not 255 (-1)"
echo "passed: script calls"

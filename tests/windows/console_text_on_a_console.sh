#!/usr/bin/env bash
# Messages on a console: veltrona.exe under Wine on a pseudo-terminal
# (`script`), where Wine gives it a console. The German line of a too-short
# file name must arrive whole; 8-bit text would be shown in the console's
# own code page and garble the "ä". Run it with WINE set (tools/lib/wine.sh):
#
#   bash tests/windows/console_text_on_a_console.sh build-win/app/veltrona.exe
set -uo pipefail
exe=${1:?usage: console_text_on_a_console.sh VELTRONA_EXE}
: "${WINE:?set WINE (tools/lib/wine.sh)}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

status=0
script -qec "$(printf '%q ' "$WINE" "$exe" /C:3)" /dev/null >"$out" 2>&1 </dev/null || status=$?
# A Windows exit code of -11 reaches the shell as its lowest 8 bits.
if ((status != 245)); then
  echo "FAIL: exit status $status, not 245 (-11)"
  cat -v "$out"
  exit 1
fi
if ! grep -aq "Dateiname zu kurz oder unvollständig!" "$out"; then
  echo "FAIL: the console did not show the line whole:"
  cat -v "$out"
  exit 1
fi
echo "passed: console-text"

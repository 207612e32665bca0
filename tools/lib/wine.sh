# Shell functions for running the Windows build under Wine, shared by
# tools/run-windows-tests and tools/wine-x-session. Source it from bash.
#
# Wine's output goes to files, never to a pipe: its helper processes would
# keep a pipe open long after the program ended.

# Exports WINE, WINESERVER, WINEPREFIX (the prefix in the build folder $1),
# WINEDEBUG and WINEDLLOVERRIDES. With VELTRONA_WINE_STOCK=1 the prefix is a
# stock one (wineprefix-stock), as a user's Wine has it: Wine's own fonts,
# none of them replaced.
wine_environment() {
  local build=$1
  WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
  WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  WINEPREFIX=$(cd "$build" && pwd)/wineprefix
  wine_is_stock && WINEPREFIX+=-stock
  export WINE WINESERVER WINEPREFIX
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
}

# A Unix path as Wine's programs name it: drive Z: is the root folder.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

wine_is_stock() { [ "${VELTRONA_WINE_STOCK:-0}" = 1 ]; }

# COM64 of the prefix is the tests' port: a program lists only the ports
# that Wine's mount manager registered when the server started, from the
# serial devices it found and from the registry. The registry names this
# link, which a test points at its simulator's pseudo-terminal.
wine_test_port_link() { echo "$WINEPREFIX/test-ports/com64"; }

# Sets the registry value $4 of key $3 to $5 unless the prefix's registry
# file $2 (system.reg, user.reg) already holds it; logs go to $1.
wine_registry_set() {
  local logs=$1 file=$2 key=$3 name=$4 value=$5
  grep -qxF "\"$name\"=\"$value\"" "$WINEPREFIX/$file" 2>/dev/null && return 0
  env -u DISPLAY "$WINE" reg add "$key" /v "$name" /t REG_SZ /d "$value" /f >>"$logs/registry.txt" 2>&1 </dev/null
  "$WINESERVER" -w
}

# Sets the resolution Wine gives its programs to $2 dots per inch (96 is
# 100 %, 144 is 150 %) unless the prefix has it already; logs go to $1. Wine
# reads it at its server's start.
wine_set_dpi() {
  local logs=$1 dpi=$2 key value
  value=$(printf 'dword:%08x' "$dpi")
  for key in 'Control Panel\Desktop' 'Software\Wine\Fonts'; do
    grep -A40 -F "[${key//\\/\\\\}]" "$WINEPREFIX/user.reg" 2>/dev/null | sed '/^$/q' |
      grep -qxF "\"LogPixels\"=$value" && continue
    env -u DISPLAY "$WINE" reg add "HKCU\\$key" /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >>"$logs/registry.txt" 2>&1 </dev/null
    "$WINESERVER" -w
  done
}

# Creates the prefix if it is new, registers the tests' port and sets up the
# fonts: Wine's own (Debian's Wine finds them only in the prefix) and, unless
# it is a stock prefix, one replacement so that dialogs have the size they
# have on Windows. Stops any server
# of the prefix; logs go to $1.
wine_prepare_prefix() {
  local logs=$1
  # A server left running would keep "wineserver -w" waiting.
  "$WINESERVER" -k 2>/dev/null || true
  if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    echo "Creating the Wine prefix (takes a few seconds)"
    env -u DISPLAY "$WINE" wineboot --init >"$logs/wineboot.txt" 2>&1 </dev/null
    "$WINESERVER" -w
  fi
  local port
  port=$(wine_test_port_link)
  mkdir -p "${port%/*}"
  wine_registry_set "$logs" system.reg 'HKLM\Software\Wine\Ports' COM64 "$port"
  # 100 %, whatever an earlier session set (tools/wine-x-session --dpi).
  wine_set_dpi "$logs" 96
  # Wine's stand-in for the bitmap font "MS Sans Serif" is wider than the
  # original (dialog base units 7 x 13 instead of Windows' 6 x 13), so the
  # pages, in that font, are wider than the main window's template expects;
  # Tahoma has Windows' metrics. A stock prefix keeps Wine's stand-in: the
  # window must fit all the same.
  wine_is_stock ||
    wine_registry_set "$logs" user.reg 'HKCU\Software\Wine\Fonts\Replacements' "MS Sans Serif" Tahoma
  # Without Tahoma, "MS Shell Dlg" falls back to a wider font and every
  # dialog grows; Wine finds only the fonts in the prefix's Fonts folder.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  mkdir -p "$fonts"
  for font in $(dpkg -L fonts-wine 2>/dev/null | grep '\.ttf$'); do
    cmp -s "$font" "$fonts/${font##*/}" || cp "$font" "$fonts/"
  done
}

# Starts our own persistent server for the prefix (after stopping any other),
# before any program opens a pty: a server started by a program would take
# the pty as its controlling terminal. Sets wine_server_pid; logs go to $1.
wine_start_server() {
  local logs=$1
  "$WINESERVER" -k 2>/dev/null || true
  setsid "$WINESERVER" -f -p >"$logs/wineserver.txt" 2>&1 </dev/null &
  wine_server_pid=$!
  # The server works in its own folder and opens its socket there (the
  # folder's name differs between Wine's builds).
  local socket="/proc/$wine_server_pid/cwd/socket" tries=0
  until [ -S "$socket" ]; do
    kill -0 "$wine_server_pid" 2>/dev/null || { echo "wineserver ended: $(cat "$logs/wineserver.txt")" >&2; return 1; }
    tries=$((tries + 1))
    ((tries < 400)) || { echo "wineserver opened no socket" >&2; return 1; }
    sleep 0.05
  done
}

# Ends every program of the prefix and our server, within a few seconds.
wine_stop_server() {
  [ -n "${wine_server_pid:-}" ] || return 0
  timeout 10 "$WINESERVER" -k 2>/dev/null || true
  local tries=0
  while kill -0 "$wine_server_pid" 2>/dev/null && ((tries < 100)); do
    tries=$((tries + 1))
    sleep 0.05
  done
  kill -KILL "$wine_server_pid" 2>/dev/null || true
  wait "$wine_server_pid" 2>/dev/null || true
  wine_server_pid=
}

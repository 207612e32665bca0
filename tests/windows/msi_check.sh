#!/usr/bin/env bash
# The Windows installer under Wine's msiexec, silently, as an administrator
# deploys it: an older version first (built here from the same package
# source), then this one, which must replace it (one entry in Apps, with the
# new version); the installed program's --version and an update against
# the simulator; the Start-menu shortcuts; then removal, after which no file
# of ours may be left.
#
#   tests/windows/msi_check.sh BUILD_WIN VELTRONA_SIM
#
# BUILD_WIN holds veltrona-<version>-win64.msi and its gathered files (msi/,
# cmake --build BUILD_WIN --target msi). Runs with WINE and WINEPREFIX set
# and the prefix's server running (tools/lib/wine.sh). Prints "passed: msi" and exits 0, or
# says what failed and exits 1.
set -u
# shellcheck source=tools/lib/wine.sh
. "$(dirname "$0")/../../tools/lib/wine.sh"
build=$(realpath "${1:?build-win}") sim=$(realpath "${2:?veltrona-sim}")
: "${WINE:?}" "${WINEPREFIX:?}"
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  tail -n +1 "$work"/*.txt 2>/dev/null
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
new_msi=$build/veltrona-$version-win64.msi
[ -f "$new_msi" ] || fail "no $new_msi (cmake --build $build --target msi)"
older=1.1.1.0
old_msi=$work/veltrona-$older-win64.msi
(cd "$build/msi" && wixl -a x64 -D Version=$older -D ProgramFile=veltrona.exe -D IconFile=142.ico \
  -D ReadmeFile=README.md -D LicenceFile=LICENSE -o "$old_msi" veltrona.wxs) >"$work/wixl.txt" 2>&1 ||
  fail "wixl could not build the older package"

# For all users (ALLUSERS=1): Windows puts the shortcuts in the Start menu of
# all users; Wine 8's msiexec puts them in the installing user's.
msiinfo export "$new_msi" Property | tr -d '\r' | grep -qx $'ALLUSERS\t1' || fail "the package is not for all users"
folder="$WINEPREFIX/drive_c/Program Files/Veltrona"
menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrona"
       "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Veltrona")
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
msiexec() {
  local log=$1
  shift
  "$WINE" msiexec "$@" /qn >"$work/$log.txt" 2>&1 </dev/null || fail "msiexec $* failed"
}
# The DisplayVersion of every Apps entry named Veltrona, one a line.
apps_versions() {
  "$WINE" reg query "$uninstall" /s >"$work/apps.txt" 2>&1 </dev/null
  tr -d '\r' <"$work/apps.txt" | awk '
    /^HKEY/ { if (name == "Veltrona") print version; name = ""; version = "" }
    $1 == "DisplayName" { name = $3 }
    $1 == "DisplayVersion" { version = $3 }
    END { if (name == "Veltrona") print version }'
}

# The product codes of every Apps entry named Veltrona, one a line.
apps_products() {
  "$WINE" reg query "$uninstall" /s >"$work/apps.txt" 2>&1 </dev/null
  tr -d '\r' <"$work/apps.txt" | awk '
    /^HKEY/ { if (name == "Veltrona") print key; name = ""; key = $0; sub(/.*\\/, "", key) }
    $1 == "DisplayName" { name = $3 }
    END { if (name == "Veltrona") print key }'
}

# What an earlier, interrupted run left goes first.
for product in $(apps_products); do msiexec leftover /x "$product"; done
msiexec install-old /i "$(windows_path "$old_msi")"
[ "$(apps_versions)" = "$older" ] || fail "after installing $older, Apps shows: $(apps_versions | tr '\n' ' ')"
msiexec install-new /i "$(windows_path "$new_msi")"
[ "$(apps_versions)" = "$version" ] || fail "after the upgrade, Apps shows: $(apps_versions | tr '\n' ' ')"

[ -f "$folder/veltrona.exe" ] || fail "no veltrona.exe in Program Files\\Veltrona"
menu=
for candidate in "${menus[@]}"; do [ -d "$candidate" ] && menu=$candidate; done
[ -f "$menu/Veltrona.lnk" ] || fail "no Start-menu shortcut to the window"
[ -f "$menu/Veltrona command prompt.lnk" ] || fail "no Start-menu command prompt"
installed='C:\Program Files\Veltrona\veltrona.exe'
"$WINE" "$installed" --version >"$work/version.out" 2>&1 </dev/null || fail "the installed program's --version failed"
grep -q "^veltrona $version" "$work/version.out" || fail "the installed program says: $(cat "$work/version.out")"

# An update by the installed program; the simulator is COM40 of the prefix.
printf '0003AABBCC0002DDEE' >"$work/update.enc"
"$sim" --port-map "$WINEPREFIX/dosdevices" --com 40 --timeout 60 --expect-file "$work/update.enc" \
  >"$work/sim.out" 2>"$work/sim.txt" &
sim_pid=$!
for _ in $(seq 200); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
[ -s "$work/sim.out" ] || fail "the simulator did not name its port within 10 s"
status=0
"$WINE" "$installed" /C:40 /B:115200 /F:"$(windows_path "$work/update.enc")" /T:20 >"$work/update.txt" 2>&1 \
  </dev/null || status=$?
((status == 0)) || fail "the installed program's update ended with status $status"
wait "$sim_pid" || fail "the simulator did not get the update"
sim_pid=

msiexec remove /x "$(windows_path "$new_msi")"
[ -z "$(apps_versions)" ] || fail "Apps still shows Veltrona after removal"
[ ! -e "$folder" ] || fail "left in Program Files: $(find "$folder" | tr '\n' ' ')"
for menu in "${menus[@]}"; do
  [ ! -e "$menu" ] || fail "left in the Start menu: $(find "$menu" | tr '\n' ' ')"
done
[ "$("$WINE" reg query 'HKLM\Software\Veltrona' 2>&1 </dev/null | tr -d '\r' | grep -c StartMenu)" = 0 ] ||
  fail "left in the registry: HKLM\Software\Veltrona"
echo "passed: msi"

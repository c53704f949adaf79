#!/usr/bin/env bash
# Installs Tessaly with its Windows installer under Wine, silently (/S), as an
# administrator or a deployment tool would, checks what it put in place, saves
# a file with the installed tessaly-cli.exe, then uninstalls silently (/S, as
# Apps & Features' QuietUninstallString runs it) and checks that nothing of
# Tessaly's is left but that save's backup (the uninstaller's own copy in
# %TEMP% once the prefix has restarted):
# - the programs, Qt, the licences and the uninstaller in Program Files;
# - the Start-menu entry of all users;
# - the entry in Apps & Features (the 64-bit Uninstall key);
# - "Open with Tessaly" for .res: a ProgID listed under OpenWithProgids, while
#   the program that already opened .res files still does, before and after.
#
#   scripts/installer-windows.sh INSTALLER
#
# Called by scripts/test-windows.sh, with Wine's prefix and server prepared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
installer=${1:?usage: scripts/installer-windows.sh INSTALLER}

fail() {
  echo "installer-windows: $*" >&2
  exit 1
}

drive_c="$WINEPREFIX/drive_c"
folder="$drive_c/Program Files/Tessaly"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessaly.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly'
classes='HKLM\Software\Classes'

# reg.exe answers "not found" with exit status 1.
has_key() { wine reg query "$1" >/dev/null 2>&1; }
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
default_value() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'; }

# A clean start: nothing of an earlier run, and another program that owns .res.
rm -rf "$folder" "$shortcut"
wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
wine reg delete "$classes\\Tessaly.res" /f >/dev/null 2>&1 || true
wine reg delete "$classes\\.res" /f >/dev/null 2>&1 || true
wine reg add "$classes\\.res" /ve /d OtherEditor.res /f >/dev/null

wine "$installer" /S
for f in tessaly.exe tessaly-cli.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
  translations/qtbase_zh_CN.qm LICENSE licenses/LGPL-3.0.txt licenses/Qt-source.txt \
  licenses/MinGW-w64-runtime.txt; do
  [ -f "$folder/$f" ] || fail "the installation lacks $f"
done
[ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
[ "$(value "$uninstall_key" UninstallString)" = '"C:\Program Files\Tessaly\uninstall.exe"' ] ||
  fail "Apps & Features has no uninstaller: $(wine reg query "$uninstall_key" 2>&1 | tr -d '\r')"
[ -n "$(value "$uninstall_key" DisplayVersion)" ] || fail "Apps & Features shows no version"
has_key "$classes\\.res\\OpenWithProgids" &&
  wine reg query "$classes\\.res\\OpenWithProgids" /v Tessaly.res >/dev/null 2>&1 ||
  fail ".res does not list Tessaly under OpenWithProgids"
[ "$(default_value "$classes\\Tessaly.res\\shell\\open\\command")" = '"C:\Program Files\Tessaly\tessaly.exe" "%1"' ] ||
  fail "the ProgID Tessaly.res does not open tessaly.exe"
[ "$(default_value "$classes\\.res")" = OtherEditor.res ] || fail "the installer took over .res"

# The installed tessaly-cli.exe saves a file, so a backup lands beside it.
work="$root/build/mingw/installer-check"
rm -rf "$work" && mkdir -p "$work"
cp examples/Meteor.res "$work/Meteor.res"
wine "$folder/tessaly-cli.exe" export --csv "$(winepath -w "$work/Meteor.res")" \
  -o "$(winepath -w "$work/maps.csv")" >/dev/null
wine "$folder/tessaly-cli.exe" import "$(winepath -w "$work/Meteor.res")" \
  "$(winepath -w "$work/maps.csv")" >"$work/import.log"
backups=("$folder"/\[*备份\]Meteor.res)
[ -f "${backups[0]}" ] || fail "the installed tessaly-cli.exe saved no backup beside it: $(cat "$work/import.log")"

# The uninstaller copies itself away and returns at once; the copy removes
# the Uninstall key last. Ten minutes is only a bound on a hang.
wine "$folder/uninstall.exe" /S
for _ in $(seq 600); do
  has_key "$uninstall_key" || break
  sleep 1
done
has_key "$uninstall_key" && fail "the uninstaller left its entry in Apps & Features"

left=$(cd "$folder" && find . -mindepth 1 ! -name '\[*备份\]Meteor.res' ! -name tessaly-backups.txt | sort)
[ -z "$left" ] || fail "the uninstaller left in Program Files: $left"
[ -f "${backups[0]}" ] || fail "the uninstaller removed the backup ${backups[0]}"
[ -e "$shortcut" ] && fail "the uninstaller left the Start-menu entry"
has_key "$classes\\Tessaly.res" && fail "the uninstaller left the ProgID Tessaly.res"
wine reg query "$classes\\.res\\OpenWithProgids" /v Tessaly.res >/dev/null 2>&1 &&
  fail "the uninstaller left Tessaly under OpenWithProgids"
[ "$(default_value "$classes\\.res")" = OtherEditor.res ] || fail "the uninstaller changed the program of .res"

# The uninstaller's copy of itself in %TEMP% goes at the next restart, as on
# Windows: wineboot -r restarts the prefix.
wine wineboot -r
left=$(find "$drive_c/users" -path '*/Temp/~nsu*')
[ -z "$left" ] || fail "the uninstaller's copy is left after a restart: $left"

wine reg delete "$classes\\.res" /f >/dev/null
rm -rf "$folder"

#!/usr/bin/env bash
# Builds the editor, tessaly-cli and their tests for 64-bit Windows with
# MinGW-w64 against a Qt built for Windows from Debian's own source package,
# runs the tests under Wine, packs the zip and checks it, opens the editor from
# the unpacked zip in a real window under Wine, runs the Windows
# tessaly-cli.exe and the Linux tessaly-cli side by side on the same files,
# comparing every byte they print and write, and builds the installer and
# installs and uninstalls it silently under Wine. Installs what is missing
# first.
#
#   scripts/test-windows.sh
#
# Qt for Windows is cached outside the clone (scripts/mingw-qt.sh; the first
# build takes about half an hour). Everything else stays in build/: the staged
# libraries (build/mingw-deps, with a link to that Qt), the build
# (build/mingw) and a private, headless Wine prefix (build/mingw/wine);
# ~/.wine is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS
stage() { printf 'test-windows: [%2dm%02ds] %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }

scripts/setup.sh windows

# Wine as the tests need it: its own prefix, quiet, no display, no .NET or
# Gecko installers, no menu entries or file types that Wine would copy from
# the installer's into the Linux desktop (~/.local/share), and UTF-8 so that
# Chinese arguments arrive whole.
export WINEPREFIX="$root/build/mingw/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

# One Wine server for the whole run: without it every test start waits for the
# previous server to shut down. It is stopped however the script ends.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -k >/dev/null 2>&1 || true  # one left by an earlier run
wineserver -w
wineserver -p
# Start Wine's services once now; started during test discovery they would hold
# its output open until it timed out.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wine cmd /c exit
stage "Wine prefix ready"

scripts/mingw-deps.sh "$root/build/mingw-deps"
qt=$(scripts/mingw-qt.sh)
ln -sfn "$qt" build/mingw-deps/qt
stage "libraries staged, Qt for Windows in $qt"

cmake --preset mingw >/dev/null
cmake --build --preset mingw
stage "built"
# Wine on a loaded machine now and then fails to start a program at all (no
# output, exit status 1; seen about once in 300 starts here): a failed test
# runs once more, so only a test that fails twice fails the run.
ctest --preset mingw --repeat until-pass:2
stage "tests passed under Wine"

# The zip for Windows users unpacks into a folder of its own and runs there:
# every DLL that a program or library in it imports is either in the zip or
# one of Windows' own, and tessaly-cli.exe imports none of MinGW's.
rm -f build/mingw/tessaly-*-win64.zip
(cd build/mingw && cpack >/dev/null)
zip=$(ls build/mingw/tessaly-*-win64.zip)
unpacked=build/mingw/zip-check
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$root/$zip")
app="$unpacked/$(basename "$zip" .zip)"
system32="$WINEPREFIX/drive_c/windows/system32"
missing=0
while IFS= read -r -d '' binary; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
    if [ -n "$(find "$app" -maxdepth 1 -iname "$dll")" ]; then continue; fi
    case "${dll,,}" in
      libstdc++* | libgcc* | libwinpthread* | qt6*) ;;
      api-ms-win-* | ext-ms-win-*) continue ;;  # Windows' API sets, not files
      *) [ -n "$(find "$system32" -maxdepth 1 -iname "$dll")" ] && continue ;;
    esac
    echo "test-windows: ${binary#"$app"/} imports $dll, which the zip lacks" >&2
    missing=1
  done
done < <(find "$app" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
[ "$missing" -eq 0 ]
if x86_64-w64-mingw32-objdump -p "$app/tessaly-cli.exe" | grep -i 'DLL Name' | grep -i -E 'libstdc|libgcc|pthread'; then
  echo "test-windows: tessaly-cli.exe needs a MinGW DLL" >&2
  exit 1
fi
for f in tessaly.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_zh_CN.qm \
  LICENSE licenses/LGPL-3.0.txt licenses/GPL-3.0.txt licenses/Qt-source.txt licenses/Qt-debian-copyright.txt \
  licenses/GCC-runtime-exception-3.1.txt licenses/MinGW-w64-runtime.txt licenses/MinGW-w64-debian-copyright.txt; do
  [ -f "$app/$f" ] || { echo "test-windows: the zip lacks $f" >&2; exit 1; }
done
wine "$app/tessaly-cli.exe" --help >/dev/null
stage "$zip ($(du -h "$zip" | cut -f1)) holds everything it imports"

scripts/window-windows.sh "$app"
stage "the editor opened, edited and saved a file in a real window"

scripts/compare-windows.sh
stage "tessaly-cli.exe and tessaly-cli wrote the same bytes"

# Last, since it restarts the Wine prefix.
rm -f build/mingw/tessaly-*-win64-setup.exe
cmake --build --preset mingw --target installer >/dev/null
installer=$(ls build/mingw/tessaly-*-win64-setup.exe)
scripts/installer-windows.sh "$installer"
stage "$installer ($(du -h "$installer" | cut -f1)) installed and uninstalled silently; done"

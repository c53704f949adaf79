#!/usr/bin/env bash
# Builds the Debian package with the default preset and checks it with the
# tools distributions rely on, none of them ours: lintian (no error and no
# warning), desktop-file-validate on its menu entry, appstreamcli validate
# on its AppStream metadata, and man on each of its manual pages (no groff
# warning). Installs what is missing first (scripts/setup.sh package).
#
#   scripts/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
stage() { printf 'check-package: [%2dm%02ds] %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }

scripts/setup.sh package
cmake --preset default >/dev/null
cmake --build --preset default
rm -f build/default/tessaly_*.deb
(cd build/default && cpack -G DEB >/dev/null)
deb=$(ls build/default/tessaly_*.deb)
stage "built $deb"

# lintian refuses nothing below a warning here; its informational tags are
# shown for the reader.
lintian --fail-on error,warning --display-info "$deb"
stage "lintian: no error, no warning"

contents=build/default/package-check
rm -rf "$contents" && mkdir -p "$contents"
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/tessaly.desktop"
appstreamcli validate --no-net --pedantic "$contents"/usr/share/metainfo/*.metainfo.xml
pages=0
while IFS= read -r -d '' page; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "check-package: ${page#"$contents"} renders with warnings:" >&2
    echo "$warnings" >&2
    exit 1
  fi
  pages=$((pages + 1))
done < <(find "$contents/usr/share/man" -name '*.1.gz' -print0)
[ "$pages" -eq 4 ] || { echo "check-package: $pages manual pages, not 4" >&2; exit 1; }
stage "desktop entry, AppStream metadata and $pages manual pages valid"

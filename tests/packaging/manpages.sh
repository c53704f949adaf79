#!/usr/bin/env bash
# The manual pages as man shows them, and the programs' own help they come
# from:
# - every page, English and Chinese, renders through man-db and groff without
#   a single warning (a line that cannot be broken, a bad request) and shows
#   its program's version;
# - the Chinese tessaly-cli page, kept by hand, describes every command that
#   `tessaly-cli --help` lists;
# - tessaly answers --help and --version where there is no display: the
#   English page is made from that help while the package is built.
#
#   manpages.sh MANDIR TESSALY-CLI [TESSALY]
set -euo pipefail
mandir=$1
cli=$2
editor=${3:-}
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0
fail() {
  echo "manpages: $*" >&2
  failed=1
}

version=$("$cli" --version | sed -n '1s/^tessaly-cli //p')

render() {
  local page=$1 out err
  err=$(mktemp)
  if ! out=$(man --warnings -E UTF-8 -l "$page" 2>"$err"); then
    fail "man -l $page failed"
  fi
  if [ -s "$err" ]; then
    fail "$page: groff warns:"
    sed 's/^/  /' "$err" >&2
  fi
  rm -f "$err"
  printf '%s\n' "$out"
}

programs=(tessaly-cli)
[ -n "$editor" ] && programs+=(tessaly)
for program in "${programs[@]}"; do
  for page in "$mandir/man1/$program.1" "$mandir/zh_CN/man1/$program.1"; do
    [ -f "$page" ] || { fail "$page is missing"; continue; }
    [ -f "$page.gz" ] || fail "$page.gz is missing"
    text=$(render "$page")
    grep -q -E '^(NAME|名称)$' <<<"$text" || fail "$page has no NAME section"
    grep -q -F "$version" <<<"$text" || fail "$page does not show the version $version"
  done
done

# The commands that tessaly-cli's help lists, each a paragraph of its own
# (its name first on a line, as .TP and .SS set it) in both pages.
commands=$("$cli" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "no commands in the help of tessaly-cli"
for page in "$mandir/man1/tessaly-cli.1" "$mandir/zh_CN/man1/tessaly-cli.1"; do
  text=$(render "$page" 2>/dev/null)
  for command in $commands; do
    grep -q -E "^ +$command( |\$)" <<<"$text" || fail "$page does not describe the command $command"
  done
done

if [ -n "$editor" ]; then
  # QT_QPA_PLATFORM=xcb with no display: a QApplication made before the
  # answer would end the program with Qt's platform-plugin error.
  noscreen=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
  if help=$("${noscreen[@]}" "$editor" --help 2>&1); then
    grep -q -- '--version' <<<"$help" || fail "tessaly --help does not list --version"
  else
    fail "tessaly --help without a display failed: $help"
  fi
  if out=$("${noscreen[@]}" "$editor" --version 2>&1); then
    [ "$(head -n 1 <<<"$out")" = "Tessaly $version" ] || fail "tessaly --version printed: $out"
    grep -q 'MIT' <<<"$out" || fail "tessaly --version names no licence: $out"
  else
    fail "tessaly --version without a display failed: $out"
  fi
  text=$(render "$mandir/man1/tessaly.1" 2>/dev/null)
  grep -q -- '--version' <<<"$text" || fail "tessaly.1 does not list --version"
fi

exit "$failed"

#!/usr/bin/env bash
# The Debian package: it builds, holds what an installation needs, its desktop entry and
# metainfo validate, and the program extracted from it runs, keeping its data in the
# per-user directory unless --data-dir or CORVANE_DATA_DIR says otherwise.
# Usage: package_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
export CORVANE_BUILD_DIR="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source_dir/scripts/package.sh" "$work/out" >/dev/null
deb="$(ls "$work"/out/corvane_*_*.deb)"

listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/corvane \
         ./usr/share/applications/org.corvane.Corvane.desktop \
         ./usr/share/icons/hicolor/16x16/apps/org.corvane.Corvane.png \
         ./usr/share/icons/hicolor/48x48/apps/org.corvane.Corvane.png \
         ./usr/share/icons/hicolor/256x256/apps/org.corvane.Corvane.png \
         ./usr/share/metainfo/org.corvane.Corvane.metainfo.xml \
         ./usr/share/doc/corvane/guide/index.html \
         ./usr/share/doc/corvane/copyright \
         ./usr/share/man/man1/corvane.1.gz; do
  grep -qxF "$f" <<<"$listing" || fail "the package lacks $f"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.corvane.Corvane.desktop" || fail "desktop entry"
grep -qx 'Name=快递单打印' "$root/usr/share/applications/org.corvane.Corvane.desktop" || fail "desktop entry name"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.corvane.Corvane.metainfo.xml" >/dev/null || fail "metainfo"
manual="$(MANWIDTH=200 man -l "$root/usr/share/man/man1/corvane.1.gz" 2>/dev/null)"
# Every command the program's own usage lists is described in the man page.
for command in $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/corvane" --help | grep -oE '^  [a-z][a-z-]+'); do
  grep -qE "^ +$command( |$)" <<<"$manual" || fail "the man page does not describe $command"
done
# A PNG's width and height, big-endian, from byte 16.
[ "$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/48x48/apps/org.corvane.Corvane.png" | xargs)" = "0 0 0 48 0 0 0 48" ] ||
  fail "the 48x48 icon is not 48 x 48"

# The installed program, run by a user with an empty home.
run() { env -u CORVANE_DATA_DIR -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen "$@"; }
mkdir -p "$work/home"
run "$root/usr/bin/corvane" --help | grep -q '用法' || fail "corvane --help"
run "$root/usr/bin/corvane" backup "$work/b1.db" >/dev/null 2>&1 || fail "a command of the installed program"
[ -f "$work/home/.local/share/Corvane/DB.db" ] || fail "no data in the per-user directory"
[ "$(ls "$root/usr/bin")" = corvane ] || fail "data written beside the installed program"
run "$root/usr/bin/corvane" --data-dir "$work/given" backup "$work/b2.db" >/dev/null 2>&1 || fail "--data-dir"
[ -f "$work/given/DB.db" ] || fail "--data-dir does not win"
env CORVANE_DATA_DIR="$work/env" HOME="$work/home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/corvane" backup "$work/b3.db" >/dev/null 2>&1 || fail "CORVANE_DATA_DIR"
[ -f "$work/env/DB.db" ] || fail "CORVANE_DATA_DIR does not win"
echo "package checked: $(basename "$deb")"

#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed programs
# as a user with a clean home would: no QUARVEL_HOME, no XDG folders set. The
# installed tree must stay untouched; the CRC cache goes to the user's data
# folder. Then the desktop entry and the AppStream file are validated.
# Usage: installed_layout_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/usr
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log"
tree=$root$prefix

for f in bin/quarvel bin/quarvel-cli lib/quarvel/libquarvel-picture.so \
  lib/quarvel/libquarvel-preview.so lib/quarvel/libquarvel-sound.so lib/quarvel/libquarvel-archive.so lib/quarvel/libquarvel-collation.so \
  lib/quarvel/libquarvel-png.so lib/quarvel/libquarvel-datfile.so share/quarvel/BigList.txt share/quarvel/neshacks.txt \
  share/doc/quarvel/Quarvel.txt share/doc/quarvel/COPYING \
  share/applications/org.quarvel.Quarvel.desktop share/mime/packages/quarvel.xml \
  share/icons/hicolor/scalable/apps/quarvel.svg share/icons/hicolor/48x48/apps/quarvel.png \
  share/icons/hicolor/256x256/apps/quarvel.png share/metainfo/org.quarvel.Quarvel.metainfo.xml \
  share/man/man1/quarvel.1 share/man/man1/quarvel-cli.1; do
  [ -f "$tree/$f" ] || fail "not installed: $f"
done

# Everything under the prefix, with size and time, to see that nothing changes.
snapshot() { (cd "$root" && find . -printf '%p %s %T@\n' | LC_ALL=C sort); }
before=$(snapshot)

home=$work/home
mkdir -p "$home"
roms=$work/roms
mkdir -p "$roms"
# An iNES ROM: header, then 16 KiB of data.
{ printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000'; head -c 16384 /dev/zero; } \
  >"$roms/Game.nes"

user() {
  env -i PATH=/usr/bin:/bin HOME="$home" "$@"
}
out=$(user "$tree/bin/quarvel-cli" db lookup d445f698) || fail "db lookup failed: $out"
[[ $out == *"Super Mario Bros."* ]] || fail "db lookup found no Super Mario Bros.: $out"
user "$tree/bin/quarvel-cli" project new -o "$work/game.qvr" "$roms/Game.nes" >/dev/null 2>&1 ||
  fail "project new failed"
[ -s "$work/game.qvr" ] || fail "project new wrote no project"
user "$tree/bin/quarvel-cli" --version | grep -q . || fail "quarvel-cli --version printed nothing"
# The XML import runs in a module, which the installed program finds in lib/quarvel.
printf '<hashfile><hash name="Game (U)" crc32="0123abcd"/></hashfile>\n' >"$work/nes.xml"
user "$tree/bin/quarvel-cli" db import "$work/nes.xml" -o "$work/BigList.txt" >"$work/import.log" 2>&1 ||
  fail "db import failed: $(cat "$work/import.log")"
[ -s "$work/BigList.txt" ] || fail "db import wrote no database"

[ "$(snapshot)" = "$before" ] || fail "the installed tree was written to"
cache=$home/.local/share/quarvel/crc32cache.ini
[ -s "$cache" ] || fail "no CRC cache in the data folder ($cache)"
grep -qi "Game.nes" "$cache" || fail "the CRC cache does not hold the added ROM"

desktop-file-validate "$tree/share/applications/org.quarvel.Quarvel.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$tree/share/metainfo/org.quarvel.Quarvel.metainfo.xml" ||
  fail "appstreamcli validate"
echo "installed layout: ok"

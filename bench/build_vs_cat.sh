#!/usr/bin/env bash
# Times `quarvel-cli build` of 500 ROMs (about 32 MiB) against `cat` of the same
# files into one file, side by side, and measures the build's peak memory.
# Usage: bench/build_vs_cat.sh [path/to/quarvel-cli] [repetitions]
# Targets: build time at most 1.5x that of cat; peak memory below 64 MiB.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
reps="${2:-5}"
count=500
[ -x "$cli" ] || { echo "no quarvel-cli at $cli (build first, or pass its path)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package 'time')" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/roms" "$work/program" "$work/config"
# A private program folder and settings folder, so the real ones stay untouched;
# the shipped database comes along, as the lookups are part of adding a ROM.
bindir="$(dirname "$cli")"
[ -f "$bindir/BigList.txt" ] && cp "$bindir/BigList.txt" "$work/program/"
export QUARVEL_HOME="$work/program" XDG_CONFIG_HOME="$work/config"

# 500 iNES ROMs of 64 KiB PRG each (65552 bytes, 31.3 MiB in all), distinct contents.
head -c $((count * 65536)) /dev/urandom >"$work/data"
for i in $(seq -w 1 "$count"); do
  {
    printf 'NES\x1a\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    tail -c +$(((10#$i - 1) * 65536 + 1)) "$work/data" | head -c 65536
  } >"$work/roms/game$i.nes"
done
rm "$work/data"
head -c 45088 /dev/urandom >"$work/pocketnes.gba"  # the length of release 7a
roms=("$work"/roms/*.nes)

now() { date +%s%N; }
best_cat=""
best_build=""
run_build() {
  "$cli" build -e "$work/pocketnes.gba" -o "$work/out.gba" --force "${roms[@]}" >/dev/null 2>&1
}

# The first build fills the CRC cache; later ones read it, as a user's next build does.
t0=$(now)
run_build
first_build=$(($(now) - t0))

for _ in $(seq 1 "$reps"); do
  t0=$(now)
  cat "$work/pocketnes.gba" "${roms[@]}" >"$work/out.cat"
  t=$(($(now) - t0))
  [ -z "$best_cat" ] || [ "$t" -lt "$best_cat" ] && best_cat=$t
  t0=$(now)
  run_build
  t=$(($(now) - t0))
  [ -z "$best_build" ] || [ "$t" -lt "$best_build" ] && best_build=$t
done

peak_kib=$(/usr/bin/time -v "$cli" build -e "$work/pocketnes.gba" -o "$work/out.gba" --force \
  "${roms[@]}" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')

expected=$((45088 + count * (48 + 65552)))
actual=$(stat -c %s "$work/out.gba")
[ "$actual" -eq "$expected" ] || { echo "image is $actual bytes, expected $expected" >&2; exit 1; }

awk -v c="$best_cat" -v b="$best_build" -v f="$first_build" -v m="$peak_kib" -v n="$count" \
  -v r="$reps" 'BEGIN {
  printf "%d ROMs, best of %d runs\n", n, r
  printf "cat:                 %8.1f ms\n", c / 1e6
  printf "quarvel-cli build:   %8.1f ms   (first run, filling the CRC cache: %.1f ms)\n", b / 1e6, f / 1e6
  printf "ratio build/cat:     %8.2f      (target <= 1.5)\n", b / c
  printf "peak memory (build): %8.1f MiB  (target < 64)\n", m / 1024
}'

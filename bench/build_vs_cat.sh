#!/usr/bin/env bash
# Times `quarvel-cli build` of 500 ROMs (about 32 MiB) against `cat` of the same
# files into one file, side by side, and measures the build's peak memory; then
# `quarvel-cli check` and `split list` of the image against `cat` of it.
# Usage: bench/build_vs_cat.sh [path/to/quarvel-cli] [repetitions]
# Targets: build time at most 1.2x that of cat, peak memory below 16 MiB;
# check at most 1.0x cat of the image, split list at most 2x.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
reps="${2:-15}"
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
. "$here/bench/lib.sh"
make_roms "$work/roms" "$count" 4
head -c 45088 /dev/urandom >"$work/pocketnes.gba"  # the length of release 7a
roms=("$work"/roms/*.nes)

now() { date +%s%N; }
run_build() {
  "$cli" build -e "$work/pocketnes.gba" -o "$work/out.gba" --force "${roms[@]}" >/dev/null 2>&1
}
# Prints the best and the median of the nanosecond times given, in milliseconds.
stats() { printf '%s\n' "$@" | sort -n | awk '{t[NR] = $1} END {printf "%8.1f ms best, %8.1f ms median", t[1] / 1e6, t[int((NR + 1) / 2)] / 1e6}'; }

# The first build fills the CRC cache; later ones read it, as a user's next build does.
t0=$(now)
run_build
first_build=$(($(now) - t0))

# Interleaved, so both see the same load on the machine; each run starts with the
# previous one's writes on disk, so neither pays for the other's.
cat_times=() build_times=() empty_times=() read_times=() check_times=() split_times=()
for _ in $(seq 1 "$reps"); do
  sync
  t0=$(now)
  # The build syncs the image to the device before it renames it into place;
  # the anchor does the same durable work: cat, then a flush of its output.
  cat "$work/pocketnes.gba" "${roms[@]}" >"$work/out.cat" && sync "$work/out.cat"
  cat_times+=($(($(now) - t0)))
  sync
  t0=$(now)
  run_build
  build_times+=($(($(now) - t0)))
  # The fixed cost of a run: start, settings, database, and an image without ROMs.
  sync
  t0=$(now)
  "$cli" build -e "$work/pocketnes.gba" -o "$work/empty.gba" --force >/dev/null 2>&1
  empty_times+=($(($(now) - t0)))
  # Reading the image back: what the emulator reads of it, against every byte.
  t0=$(now)
  cat "$work/out.gba" >/dev/null
  read_times+=($(($(now) - t0)))
  t0=$(now)
  "$cli" check "$work/out.gba" >/dev/null 2>&1
  check_times+=($(($(now) - t0)))
  t0=$(now)
  "$cli" split list "$work/out.gba" >/dev/null 2>&1
  split_times+=($(($(now) - t0)))
done
best() { printf '%s\n' "$@" | sort -n | head -1; }
median() { printf '%s\n' "$@" | sort -n | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }

split_peak_kib=$(/usr/bin/time -v "$cli" split list "$work/out.gba" 2>&1 >/dev/null |
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
peak_kib=$(/usr/bin/time -v "$cli" build -e "$work/pocketnes.gba" -o "$work/out.gba" --force \
  "${roms[@]}" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')

expected=$((45088 + count * (48 + 65552)))
actual=$(stat -c %s "$work/out.gba")
[ "$actual" -eq "$expected" ] || { echo "image is $actual bytes, expected $expected" >&2; exit 1; }

printf '%d ROMs, %d runs each\n' "$count" "$reps"
printf 'cat:                 %s\n' "$(stats "${cat_times[@]}")"
printf 'quarvel-cli build:   %s   (first run, filling the CRC cache: %.1f ms)\n' \
  "$(stats "${build_times[@]}")" "$(awk -v f="$first_build" 'BEGIN {print f / 1e6}')"
printf '  of which fixed:    %s   (the same build without ROMs)\n' "$(stats "${empty_times[@]}")"
# The ratio of each pair, run one after the other, follows the machine's drift better
# than a ratio of the two medians.
pair_ratios=()
for i in "${!cat_times[@]}"; do
  pair_ratios+=("$(awk -v b="${build_times[$i]}" -v c="${cat_times[$i]}" 'BEGIN {printf "%.4f", b / c}')")
done
awk -v cb="$(best "${cat_times[@]}")" -v bb="$(best "${build_times[@]}")" \
  -v cm="$(median "${cat_times[@]}")" -v bm="$(median "${build_times[@]}")" \
  -v pm="$(median "${pair_ratios[@]}")" -v m="$peak_kib" 'BEGIN {
  printf "ratio build/cat:     %8.2f best, %8.2f median, %8.2f median of pairs   (target <= 1.2)\n", bb / cb, bm / cm, pm
  printf "peak memory (build): %8.1f MiB  (target < 16)\n", m / 1024
}'
printf 'cat of the image:    %s\n' "$(stats "${read_times[@]}")"
printf 'quarvel-cli check:   %s\n' "$(stats "${check_times[@]}")"
printf 'split list:          %s\n' "$(stats "${split_times[@]}")"
awk -v r="$(median "${read_times[@]}")" -v c="$(median "${check_times[@]}")" \
  -v l="$(median "${split_times[@]}")" -v m="$split_peak_kib" -v size="$actual" 'BEGIN {
  printf "ratio check/cat:     %8.2f median   (target <= 1.0)\n", c / r
  printf "ratio split/cat:     %8.2f median   (target <= 2.0)\n", l / r
  printf "peak memory (split): %8.1f MiB, the image %.1f MiB  (target < image + 16)\n", m / 1024, size / 1048576
}'

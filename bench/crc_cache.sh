#!/usr/bin/env bash
# Times `quarvel-cli info` and `build` of 290 ROMs with a CRC cache holding only
# their own lines, against the same with 100,000 more lines of 20,000 other
# folders in the cache: a command should cost what it looks up, not the file.
# Usage: bench/crc_cache.sh [path/to/quarvel-cli] [repetitions]
# Target: each ratio (large cache / small cache) at most 1.3, medians of paired runs.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
reps="${2:-11}"
count=290
[ -x "$cli" ] || { echo "no quarvel-cli at $cli (build first, or pass its path)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/roms" "$work/small" "$work/large" "$work/config"
bindir="$(dirname "$cli")"
for d in small large; do
  [ -f "$bindir/BigList.txt" ] && cp "$bindir/BigList.txt" "$work/$d/"
done
export XDG_CONFIG_HOME="$work/config"

# 290 iNES ROMs of 16 KiB PRG, distinct contents.
. "$here/bench/lib.sh"
make_roms "$work/roms" "$count" 1
head -c 45088 /dev/urandom >"$work/pocketnes.gba"
roms=("$work"/roms/*.nes)

# The small cache: what one build writes for the ROMs. The large one: the same
# lines after 20,000 folders of 4 files each.
QUARVEL_HOME="$work/small" "$cli" build -e "$work/pocketnes.gba" -o "$work/out.gba" --force \
  "${roms[@]}" >/dev/null 2>&1
awk 'BEGIN {
  for (f = 1; f <= 20000; f++) {
    printf "[/media/card/roms/set%05d]\n", f
    for (k = 1; k <= 4; k++) printf "Game %d (U).nes=%08X\n", k, f * 7 + k
  }
}' >"$work/large/crc32cache.ini"
cat "$work/small/crc32cache.ini" >>"$work/large/crc32cache.ini"
printf 'cache lines: small %d, large %d\n' "$(wc -l <"$work/small/crc32cache.ini")" \
  "$(wc -l <"$work/large/crc32cache.ini")"

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
time_run() {  # home, then the command's arguments
  local home=$1
  shift
  local t0
  t0=$(now)
  QUARVEL_HOME="$home" "$cli" "$@" >/dev/null 2>&1
  echo $(($(now) - t0))
}

for what in info build; do
  small=() large=()
  for _ in $(seq 1 "$reps"); do
    if [ "$what" = info ]; then args=(info "${roms[@]}"); else
      args=(build -e "$work/pocketnes.gba" -o "$work/out.gba" --force "${roms[@]}")
    fi
    small+=("$(time_run "$work/small" "${args[@]}")")
    large+=("$(time_run "$work/large" "${args[@]}")")
  done
  awk -v s="$(median "${small[@]}")" -v l="$(median "${large[@]}")" -v w="$what" 'BEGIN {
    printf "%-6s small cache %7.1f ms, large cache %7.1f ms, ratio %5.2f  (target <= 1.3)\n",
      w, s / 1e6, l / 1e6, l / s
  }'
done

#!/usr/bin/env bash
# Times `quarvel-cli check IMAGE` against `cat IMAGE > /dev/null`, pair by pair, for
# images of real size: 300 ROMs of 32, 128 and 256 KiB (about 29 MiB), and 500 ROMs
# of 64 KiB (32 MiB, a full cartridge); the emulator found in the image, and named
# with -e. A small image of 20 ROMs shows what the start of a run costs, and the
# start alone (`quarvel-cli --version` against `cat /dev/null`) is timed too.
# Usage: bench/check_vs_cat.sh [path/to/quarvel-cli] [pairs]
# Target: check at most 1.0x cat of the image (the median of the ratios of the
# pairs) for the two real-sized images; the check reads the headers, cat every byte.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
pairs="${2:-41}"
[ -x "$cli" ] || { echo "no quarvel-cli at $cli (build first, or pass its path)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config"
export QUARVEL_HOME="$work/program" XDG_CONFIG_HOME="$work/config"

. "$here/bench/lib.sh"
make_roms "$work/r32" 150 2
make_roms "$work/r128" 100 8
make_roms "$work/r256" 50 16
make_roms "$work/r64" 500 4
make_roms "$work/small" 20 2
head -c 45088 /dev/urandom >"$work/pocketnes.gba" # the length of release 7a
build() {
  local out=$1
  shift
  "$cli" build -e "$work/pocketnes.gba" -o "$work/$out" --force "$@" >/dev/null 2>&1 ||
    { echo "the build of $out failed" >&2; exit 1; }
}
build mixed.gba "$work"/r32/*.nes "$work"/r128/*.nes "$work"/r256/*.nes
build full.gba "$work"/r64/*.nes
build small.gba "$work"/small/*.nes

# Microseconds since the epoch, from the shell itself: no process is started to
# read the clock, so neither side pays for one.
now() { local t=${EPOCHREALTIME/[.,]/}; echo "${t#0}"; }
elapsed() { # the command's words; prints its wall time in microseconds
  local t0 t1
  t0=$(now)
  "$@" >/dev/null 2>&1 || true
  t1=$(now)
  echo $((t1 - t0))
}
median() { printf '%s\n' "$@" | sort -g | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }

# A and B (the names of two arrays holding the commands) in turn, A first in odd
# pairs and B first in even ones, after one unrecorded run of each (the file in the
# page cache, as at a user's second look). Prints the medians of A and B in
# milliseconds and the median of the ratios A/B of the pairs.
paired() { # label, A, B
  local label=$1 ta tb i
  local -n a=$2 b=$3
  local as=() bs=() rs=()
  elapsed "${a[@]}" >/dev/null && elapsed "${b[@]}" >/dev/null
  for i in $(seq 1 "$pairs"); do
    if ((i % 2)); then
      ta=$(elapsed "${a[@]}")
      tb=$(elapsed "${b[@]}")
    else
      tb=$(elapsed "${b[@]}")
      ta=$(elapsed "${a[@]}")
    fi
    as+=("$ta") bs+=("$tb")
    rs+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.4f", a / b}')")
  done
  awk -v l="$label" -v a="$(median "${as[@]}")" -v b="$(median "${bs[@]}")" \
    -v r="$(median "${rs[@]}")" 'BEGIN {printf "%-34s %7.2f ms %7.2f ms %7.2f\n", l, a / 1000, b / 1000, r}'
}

size_mib() { awk -v s="$(stat -c %s "$1")" 'BEGIN {printf "%.1f MiB", s / 1048576}'; }
# What is timed must be a whole check: every ROM listed, status 0.
for image in mixed:300 full:500 small:20; do
  rows=$("$cli" check --tsv "$work/${image%:*}.gba" | grep -c $'\tlisted$') ||
    { echo "the check of ${image%:*}.gba failed" >&2; exit 1; }
  [ "$rows" -eq "${image#*:}" ] || { echo "${image%:*}.gba: $rows entries listed" >&2; exit 1; }
done

printf '%d pairs each, medians; images: mixed %s (300 ROMs), full %s (500 ROMs), small %s (20 ROMs)\n' \
  "$pairs" "$(size_mib "$work/mixed.gba")" "$(size_mib "$work/full.gba")" \
  "$(size_mib "$work/small.gba")"
printf '%-34s %10s %10s %7s\n' "" "A" "B" "A/B"
for image in mixed full; do
  f="$work/$image.gba"
  # shellcheck disable=SC2034  # read by paired through its name
  check=("$cli" check "$f") check_e=("$cli" check "$f" -e "$work/pocketnes.gba") read=(cat "$f")
  paired "check $image / cat" check read
  paired "check -e $image / cat" check_e read
done
# shellcheck disable=SC2034
check=("$cli" check "$work/small.gba") read=(cat "$work/small.gba")
paired "check small / cat" check read
# shellcheck disable=SC2034
start=("$cli" --version) nothing=(cat /dev/null)
paired "start: --version / cat /dev/null" start nothing
echo "target: check / cat <= 1.0 for the mixed and the full image (A/B column)"

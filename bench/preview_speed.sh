#!/usr/bin/env bash
# Times `quarvel-cli preview --frames 3600` (one minute of GBA time) on an image.
# Usage: bench/preview_speed.sh [path/to/quarvel-cli] [image.gba] [repetitions]
# Without an image, a small test program is made that redraws the whole screen
# without ever waiting for the display, so the emulated CPU never idles: a harder
# case than PocketNES's menu, which sleeps until each frame.
# Target: under 6 s wall for the 3600 frames (at least 10x real time).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
image="${2:-}"
reps="${3:-5}"
frames=3600
[ -x "$cli" ] || { echo "no quarvel-cli at $cli (build first, or pass its path)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config"
export QUARVEL_HOME="$work/program" XDG_CONFIG_HOME="$work/config"

# Little-endian 32-bit words as bytes.
words() { for w in "$@"; do printf "\\x${w:6:2}\\x${w:4:2}\\x${w:2:2}\\x${w:0:2}"; done; }
if [ -z "$image" ]; then
  image="$work/test.gba"
  {
    words EA00002E                                   # b 0xC0
    head -c $((0xA0 - 4)) /dev/zero
    printf 'QUARVELTEST\0QTST01\x96'                 # title, code, maker, fixed byte
    head -c $((0xC0 - 0xB3)) /dev/zero
    # Mode 3; then forever: read the keys, fill the upper half with them over blue
    # and the lower half with green.
    words E3A00301 E3A01B01 E3811003 E1C010B0 E2803F4C E1D320B0 E1E02002 E1A02B02 \
      E1A02B22 E3120008 13A0640E 13866CE0 13A07051 15C67000 E3822B1F E3A04406 \
      E3A05C4B E0C420B2 E2555001 1AFFFFFC E3A02FF8 E3A05C4B E0C420B2 E2555001 \
      1AFFFFFC EAFFFFEA
    head -c $((0x2D8)) /dev/zero
  } >"$image"
fi
[ -f "$image" ] || { echo "no image $image" >&2; exit 2; }

now() { date +%s%N; }
times=() fixed=()
for _ in $(seq 1 "$reps"); do
  t0=$(now)
  "$cli" preview "$image" -o "$work/shot.png" --frames "$frames" --press start@600+60 >/dev/null 2>&1 || true
  times+=($(($(now) - t0)))
  # The fixed cost: start, loading the emulator module and the image, one frame, the PNG.
  t0=$(now)
  "$cli" preview "$image" -o "$work/shot1.png" --frames 1 >/dev/null 2>&1 || true
  fixed+=($(($(now) - t0)))
done
[ -s "$work/shot.png" ] || { echo "no screenshot was written" >&2; exit 1; }
colours=$("$cli" preview "$image" -o "$work/shot.png" --frames 60 2>/dev/null || true)

stats() { printf '%s\n' "$@" | sort -n | awk '{t[NR] = $1} END {printf "%7.3f s best, %7.3f s median", t[1] / 1e9, t[int((NR + 1) / 2)] / 1e9}'; }
median() { printf '%s\n' "$@" | sort -n | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
printf 'image: %s, %d runs each; its screen after 60 frames: %s colours\n' "$image" "$reps" "$colours"
printf 'preview --frames %d: %s   (target < 6 s)\n' "$frames" "$(stats "${times[@]}")"
printf 'preview --frames 1:    %s   (fixed cost)\n' "$(stats "${fixed[@]}")"
awk -v m="$(median "${times[@]}")" -v f="$frames" 'BEGIN {
  printf "speed: %.1fx real time (59.73 frames per second)\n", f / 59.7275 / (m / 1e9)
}'

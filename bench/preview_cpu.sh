#!/usr/bin/env bash
# The CPU share of the preview window at the GBA's 59.73 frames per second
# against that of the bare emulator core at the same pace (build/bin/bench_preview_cpu),
# in pairs, on a compilation of the real PocketNES 9.99 with small games: its
# menu, a game showing one colour, and a game whose colour changes at every
# frame, so that every pixel of the screen is painted again at every frame.
# Usage: bench/preview_cpu.sh [build/bin] [pairs] [seconds] [scale]
# Runs under a private Xvfb when there is no display and xvfb-run is installed,
# else on Qt's offscreen platform (QT_QPA_PLATFORM set by the caller wins).
# Target: window / core <= 1.3 (medians of the pairs).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$here/build/bin}"
pairs="${2:-7}"
seconds="${3:-5}"
scale="${4:-2}"
emulator="${POCKETNES:-$here/../shared/emulators/pocketnes-9.99.gba}"
bench="$bin/bench_preview_cpu"
[ -x "$bench" ] || { echo "no $bench (build first, or pass the folder)" >&2; exit 2; }
[ -f "$emulator" ] || { echo "no PocketNES image at $emulator (set POCKETNES)" >&2; exit 2; }
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"

on_a_display "$0" "$@"

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config" "$work/run"
chmod 700 "$work/run"
export QUARVEL_HOME="$work/program" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
make_flashing_rom "$work/Flashing.nes"
make_colour_rom "$work/Blue.nes" 12
make_colour_rom "$work/Red.nes" 16
"$bin/quarvel-cli" build -e "$emulator" -o "$work/set.gba" \
  "$work/Blue.nes" "$work/Flashing.nes" "$work/Red.nes" >/dev/null 2>&1

median() { printf '%s\n' "$@" | sort -g | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
# cpu_ns / wall_ns of one run, as a share of one core; its other figures to stderr.
share() {
  local line
  line=$("$bench" "$@") || { echo "bench_preview_cpu $* failed" >&2; exit 1; }
  echo "  $1: $line" >&2
  awk -v l="$line" 'BEGIN {
    n = split(l, f, /[ =]/); for (i = 1; i < n; i += 2) v[f[i]] = f[i + 1]
    printf "%.5f\n", v["cpu_ns"] / v["wall_ns"]
  }'
}

echo "platform: ${QT_QPA_PLATFORM:-xcb (DISPLAY=$DISPLAY)}; the window at ${scale}x; $pairs pairs of ${seconds} s after 2 s to settle"
# PocketNES's menu runs the chosen game behind it: here the one-colour game.
for what in "menu 0" "one-colour 1" "flashing 2"; do
  set -- $what
  name=$1 start=$2
  cores=() windows=() ratios=()
  for _ in $(seq 1 "$pairs"); do
    c=$(share core "$work/set.gba" "$seconds" "$start")
    w=$(share window "$work/set.gba" "$seconds" "$start" "$scale")
    cores+=("$c") windows+=("$w")
    ratios+=("$(awk -v c="$c" -v w="$w" 'BEGIN {printf "%.3f", w / c}')")
  done
  mc=$(median "${cores[@]}") mw=$(median "${windows[@]}") mr=$(median "${ratios[@]}")
  awk -v n="$name" -v c="$mc" -v w="$mw" -v r="$mr" 'BEGIN {
    printf "%s: core %.1f%% of a CPU, window %.1f%%: window / core %.2f (median of pair ratios %.2f)   (target <= 1.3)\n",
      n, c * 100, w * 100, w / c, r
  }'
done

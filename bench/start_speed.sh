#!/usr/bin/env bash
# Start to first paint of the desktop program (build/bin/bench_start_quarvel:
# the program's own start-up, watched) against an empty Qt Widgets window built
# the same way (build/bin/bench_start_empty), started in turns as processes.
# Usage: bench/start_speed.sh [build/bin] [runs]
# Runs under a private Xvfb when there is no display and xvfb-run is installed,
# else on Qt's offscreen platform (QT_QPA_PLATFORM set by the caller wins).
# Target: quarvel / empty <= 1.4 (medians); quarvel links no libmgba.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$here/build/bin}"
runs="${2:-41}"
for b in bench_start_quarvel bench_start_empty quarvel; do
  [ -x "$bin/$b" ] || { echo "no $bin/$b (build first, or pass the folder)" >&2; exit 2; }
done

# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"
on_a_display "$0" "$@"

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Private settings; the shipped database and hacks beside the program are read
# as a user's start reads them. An emulator is set and the hacks message is off,
# so the start asks nothing.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/quarvel" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
emulator="${POCKETNES:-$here/../shared/emulators/pocketnes-9.99.gba}"
if [ ! -f "$emulator" ]; then
  emulator="$work/pocketnes.gba"
  head -c 54728 /dev/zero >"$emulator"
fi
printf '[files]\npnes=%s\n[options]\ncErrorMSG=1\n' "$emulator" \
  >"$XDG_CONFIG_HOME/quarvel/Quarvel.ini"

once() { QUARVEL_BENCH_T0=$EPOCHREALTIME "$bin/$1" "${@:2}" </dev/null 2>/dev/null; }
# For comparison, the start with libmgba loaded as if the program linked it.
mgba=$(ldconfig -p | awk '/libmgba\.so/ {print $NF; exit}')
linked() { QUARVEL_BENCH_T0=$EPOCHREALTIME LD_PRELOAD="$mgba" "$bin/bench_start_quarvel" </dev/null 2>/dev/null; }
# One start of each first, so neither pays for a cold file cache.
once bench_start_quarvel >/dev/null
once bench_start_empty >/dev/null
quarvel=() empty=() text=() withmgba=()
for _ in $(seq 1 "$runs"); do
  quarvel+=("$(once bench_start_quarvel)")
  empty+=("$(once bench_start_empty)")
  text+=("$(once bench_start_empty --text)")
  [ -z "$mgba" ] || withmgba+=("$(linked)")
done

median() { printf '%s\n' "$@" | sort -g | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
mq=$(median "${quarvel[@]}") me=$(median "${empty[@]}")
echo "platform: ${QT_QPA_PLATFORM:-xcb (DISPLAY=$DISPLAY)}; $runs starts each, start to first paint"
awk -v q="$mq" -v e="$me" 'BEGIN {
  printf "quarvel %.1f ms, empty Qt window %.1f ms (medians): %.2fx   (target <= 1.4)\n", q, e, q / e
}'
awk -v t="$(median "${text[@]}")" -v e="$me" 'BEGIN {
  printf "(an empty Qt window with one line of text: %.1f ms, %.2fx: the font set-up any text costs)\n", t, t / e
}'
if [ -n "$mgba" ]; then
  awk -v m="$(median "${withmgba[@]}")" -v e="$me" 'BEGIN {
    printf "(with libmgba loaded at start, as when the program linked it: %.1f ms, %.2fx)\n", m, m / e
  }'
fi
if ldd "$bin/quarvel" | grep -q mgba; then
  echo "quarvel links libmgba at start (it should load it with the first preview)"
else
  echo "quarvel links no libmgba; shared libraries at start: quarvel $(ldd "$bin/quarvel" | wc -l), empty window $(ldd "$bin/bench_start_empty" | wc -l)"
fi

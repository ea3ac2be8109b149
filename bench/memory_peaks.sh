#!/usr/bin/env bash
# Peak memory (maximum resident set size, from /usr/bin/time -v) of quarvel-cli
# converting pictures that claim huge sizes, and of loading a 64 MiB hacks file.
# Usage: bench/memory_peaks.sh [path/to/quarvel-cli]
# Targets: every picture conversion below 256 MiB (converted, or refused with a
# message); loading a 64 MiB neshacks.txt at most 4x its size (256 MiB).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build/bin/quarvel-cli}"
[ -x "$cli" ] || { echo "no quarvel-cli at $cli (build first, or pass its path)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package 'time')" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed to make the inputs" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config" "$work/pics"
export QUARVEL_HOME="$work/program" XDG_CONFIG_HOME="$work/config"

# Pictures whose headers claim many pixels over little data.
python3 - "$work/pics" <<'EOF'
import struct, sys, zlib
out = sys.argv[1]

def gif(name, w, h):
    d = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff'
    d += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + b'\x02\x02\x4c\x01\x00;'
    open(f'{out}/{name}', 'wb').write(d)

def png(name, w, h, interlaced=False):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    z = zlib.compressobj(9)
    row = b'\0' + bytes([40, 80, 160]) * w
    body = b''.join(z.compress(row) for _ in range(h)) + z.flush()
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 1 if interlaced else 0)
    d = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
    if not interlaced:
        d += chunk(b'IDAT', body)
    else:
        d += chunk(b'IDAT', zlib.compress(b''))  # cut short: refused or failed, never decoded whole
    d += chunk(b'IEND', b'')
    open(f'{out}/{name}', 'wb').write(d)

def bmp(name, w, h):
    # 8 bits per pixel, run-length encoded: runs of 255 pixels of colour 1.
    row, left = b'', w
    while left > 0:
        n = min(255, left)
        row += bytes([n, 1])
        left -= n
    data = (row + b'\0\0') * h + b'\0\1'
    palette = b'\0\0\0\0' + b'\xa0\x50\x20\0' + b'\0' * 4 * 254
    offset = 14 + 40 + len(palette)
    d = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
    d += struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    open(f'{out}/{name}', 'wb').write(d + palette + data)

gif('gif-10000x10000.gif', 10000, 10000)
png('png-10000x10000.png', 10000, 10000)
png('png-interlaced-10000x10000.png', 10000, 10000, interlaced=True)
bmp('bmp-rle-10000x10000.bmp', 10000, 10000)
bmp('bmp-rle-5000x5000.bmp', 5000, 5000)
gif('gif-5000x5000.gif', 5000, 5000)
EOF
if command -v convert >/dev/null; then
  convert -size 10000x10000 xc:'#2050a0' -quality 90 "$work/pics/jpeg-10000x10000.jpg"
  convert -size 10000x10000 xc:'#2050a0' -quality 90 -interlace JPEG \
    "$work/pics/jpeg-progressive-10000x10000.jpg"
fi

peak() {  # prints "<peak MiB> <exit status>" of the command
  local rc=0
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err" || rc=$?
  local kb
  kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")"
  echo "$((kb / 1024)) $rc"
}

printf '%-36s %-9s %9s  %s\n' picture mode "peak MiB" result
for pic in "$work"/pics/*; do
  for mode in unscaled stretched; do
    flag=()
    [ "$mode" = stretched ] && flag=(--stretch)
    read -r mib rc < <(peak "$cli" splash convert "$pic" -o "$work/out.raw" --force "${flag[@]}")
    if [ "$rc" = 0 ]; then result=converted; else result="refused: $(head -c 160 "$work/err")"; fi
    printf '%-36s %-9s %9s  %s\n' "$(basename "$pic")" "$mode" "$mib" "$result"
  done
done

# A hacks file of 64 MiB in two shapes: games as people write them (headings,
# code lines, groups, value lists), and nothing but the shortest stored lines.
python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
size = 64 << 20

def write(name, block):
    with open(f'{work}/{name}', 'wb') as f:
        n, k = 0, 0
        while n < size:
            b = block(k)[: size - n]
            f.write(b)
            n += len(b)
            k += 1

def game(k):
    lines = [f'// Game number {k} (U) [!]', '$0x $0x1234 A5:EA - Infinite lives',
             '$0x $0x2000 XX - Starting lives']
    lines += ['<Weapons'] + [f'$0x $0x30{i:02X} 01:03+$0x3100 00:FF - Weapon {i}' for i in range(4)]
    lines += ['$0x $0x4000 00:&& - Start on level'] + [f'&&={i:02X} - Level {i}' for i in range(6)]
    lines += [f'$0x $0x5{i:03X} 00:01 - Code {i}' for i in range(8)]
    return ('\r\n'.join(lines) + '\r\n').encode()

write('games.txt', game)
write('short.txt', lambda k: b'// G (U)\r\n' + b'<a\r\n' * 256)
EOF
printf 'NES\x1a\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$work/game.nes"
head -c $((16384 + 8192)) /dev/zero >>"$work/game.nes"

printf '\n%-36s %9s  %s\n' "neshacks.txt (64 MiB)" "peak MiB" result
for hacks in games short; do
  cp "$work/$hacks.txt" "$work/program/neshacks.txt"
  read -r mib rc < <(peak "$cli" codes decode SXIOPO --rom "$work/game.nes")
  printf '%-36s %9s  %s\n' "$hacks" "$mib" "exit $rc"
done
rm -f "$work/program/neshacks.txt"
read -r mib rc < <(peak "$cli" codes decode SXIOPO --rom "$work/game.nes")
printf '%-36s %9s  %s\n' "(none: the program alone)" "$mib" "exit $rc"

# Shared by the benchmark scripts; sourced, not run.

# make_roms DIR COUNT BANKS: COUNT iNES ROMs of BANKS x 16 KiB of distinct random
# program data, DIR/game001.nes and on.
make_roms() {
  local dir=$1 count=$2 banks=$3
  local bytes=$((banks * 16384))
  mkdir -p "$dir"
  head -c $((count * bytes)) /dev/urandom >"$dir/.data"
  for i in $(seq -w 1 "$count"); do
    {
      printf 'NES\x1a'
      printf "\\x$(printf '%02x' "$banks")"
      printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
      dd if="$dir/.data" bs="$bytes" skip=$((10#$i - 1)) count=1 status=none
    } >"$dir/game$i.nes"
  done
  rm "$dir/.data"
}

# nrom_game FILE LENGTH: an NROM game (16 KiB program, 8 KiB of blank tiles)
# whose program, LENGTH bytes read from standard input, starts at C000; the
# rest of the program is NOPs, and every vector points at C000.
nrom_game() {
  local file=$1 length=$2
  {
    printf 'NES\x1a\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    cat
    head -c $((16384 - length - 6)) /dev/zero | tr '\0' '\352'
    printf '\x00\xc0\x00\xc0\x00\xc0'
    head -c 8192 /dev/zero
  } >"$file"
}

# make_colour_rom FILE COLOUR: a game that sets the background to NES colour
# COLOUR (two hex digits), shows it and loops, so PocketNES runs a game that
# never stops.
make_colour_rom() {
  local file=$1 colour=$2
  {
    # sei; cld; ldx #$FF; txs; wait twice for the vertical blank; the colour into
    # PPU $3F00; the PPU address back to 0; the background on; jmp to itself.
    printf '\x78\xd8\xa2\xff\x9a\xad\x02\x20\x10\xfb\xad\x02\x20\x10\xfb'
    printf '\xa9\x3f\x8d\x06\x20\xa9\x00\x8d\x06\x20'
    printf "\\xa9\\x$colour\\x8d\\x07\\x20"
    printf '\xa9\x00\x8d\x06\x20\x8d\x06\x20\xa9\x08\x8d\x01\x20\x4c\x2b\xc0'
  } | nrom_game "$file" 46
}

# make_flashing_rom FILE: a game whose background colour steps on at every
# frame, so every pixel of the screen changes at every frame.
make_flashing_rom() {
  {
    # sei; cld; ldx #$FF; txs; wait twice for the vertical blank; the background on;
    # ldx #0; then at each vertical blank: x + 1 into PPU $3F00, the address back to 0.
    printf '\x78\xd8\xa2\xff\x9a\xad\x02\x20\x10\xfb\xad\x02\x20\x10\xfb'
    printf '\xa9\x08\x8d\x01\x20\xa2\x00'
    printf '\xad\x02\x20\x10\xfb\xa9\x3f\x8d\x06\x20\xa9\x00\x8d\x06\x20'
    printf '\xe8\x8a\x29\x3f\x8d\x07\x20\xa9\x00\x8d\x06\x20\x8d\x06\x20\x4c\x16\xc0'
  } | nrom_game "$1" 55
}

# on_a_display SCRIPT ARGS...: with no display, runs SCRIPT again under a private
# Xvfb when xvfb-run is installed, else goes on on Qt's offscreen platform
# (QT_QPA_PLATFORM set by the caller wins).
on_a_display() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    if command -v xvfb-run >/dev/null && [ -z "${QUARVEL_UNDER_XVFB:-}" ]; then
      QUARVEL_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    fi
    export QT_QPA_PLATFORM=offscreen
  fi
}

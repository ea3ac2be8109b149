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

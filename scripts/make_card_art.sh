#!/usr/bin/env bash
# Makes the printed art of the demo's cards with ImageMagick, so every card image can be made
# again: each card is a field of overlapping outlined shapes in its own colours (corners and
# edges for the recogniser to find, a different layout per card from its own seed) under a band
# with the card's word.
#
#   make_card_art.sh              writes assets/scenes/Cards/IMAGENAME.png for every card of the demo
#   make_card_art.sh --extra DIR  writes ten more cards, extra01 to extra10, into DIR (the
#                                 recognition benchmark's second ten cards)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/assets/scenes/Cards"
extra=""
if [ "${1:-}" = "--extra" ]; then
  [ -n "${2:-}" ] || { echo "usage: make_card_art.sh [--extra DIR]" >&2; exit 2; }
  extra="$2"
  out="$extra"
fi
font=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
width=400
height=600
mkdir -p "$out"

# ImageMagick draw primitives for COUNT shapes placed by SEED, in colours around HUE (degrees).
shapes() {
  awk -v seed="$1" -v hue="$2" -v count="$3" -v w="$width" -v h="$((height - 130))" '
    function colour(   hh, s, l) {
      hh = (hue + (rand() - 0.5) * 140 + 360) % 360
      s = 45 + int(rand() * 55); l = 25 + int(rand() * 55)
      return sprintf("hsl(%d,%d%%,%d%%)", hh, s, l)
    }
    BEGIN {
      srand(seed)
      for (i = 0; i < count; i++) {
        x = int(rand() * w); y = int(rand() * h); r = 8 + int(rand() * 46)
        printf "fill %s stroke %s stroke-width %d ", colour(), (rand() < 0.5 ? "#101010" : "#fafafa"), 1 + int(rand() * 4)
        kind = int(rand() * 4)
        if (kind == 0) printf "circle %d,%d %d,%d ", x, y, x + r, y
        else if (kind == 1) printf "rectangle %d,%d %d,%d ", x - r, y - r / 2, x + r, y + r
        else if (kind == 2) printf "polygon %d,%d %d,%d %d,%d ", x, y - r, x + r, y + r, x - r * rand(), y + r * rand()
        else printf "polygon %d,%d %d,%d %d,%d %d,%d %d,%d ", x, y - r, x + r / 3, y - r / 3, x + r, y, x + r / 3, y + r / 3, x, y + r
      }
    }'
}

# card IMAGENAME WORD SEED HUE
card() {
  local name="$1" word="$2" seed="$3" hue="$4"
  local draw
  draw="$(shapes "$seed" "$hue" 170)"
  convert -size "${width}x${height}" "xc:hsl($(( (hue + 180) % 360 )),35%,80%)" \
    -draw "$draw" \
    -fill '#fbfaf4' -stroke '#1a1a1a' -strokewidth 4 -draw "roundrectangle 14,$((height - 124)) $((width - 15)),$((height - 14)) 22,22" \
    -font "$font" -pointsize 76 -fill "hsl($hue,70%,30%)" -stroke '#1a1a1a' -strokewidth 2 \
    -gravity south -annotate +0+26 "$word" \
    -fill none -stroke '#1a1a1a' -strokewidth 6 -draw "rectangle 3,3 $((width - 4)),$((height - 4))" \
    -depth 8 -type TrueColor "PNG24:$out/$name.png"
}

if [ -n "$extra" ]; then
  for i in 01 02 03 04 05 06 07 08 09 10; do card "extra$i" "card $i" "$((200 + 10#$i * 13))" "$((10#$i * 36))"; done
  exit 0
fi
card cat cat 11 20
card dog dog 23 200
card dog2 dog 37 280
card duck duck 41 55
card apple apple 53 0
card banana2 banana 67 48
card pear pear 71 95
card scene scene 83 170
card weather weather 97 225
card animals animals 101 320

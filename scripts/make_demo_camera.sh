#!/usr/bin/env bash
# Makes the demo's camera video with ImageMagick and ffmpeg, so it can be made again:
# assets/camera/cat-held-up.mp4, 96 pictures (3.2 s) at 30 a second, 360x640 (the phone's
# shape, held upright), H.264. A room (a shelf of books, a picture on the wall, a table) seen by a
# hand-held phone that shakes a little; the cat card is carried across the view as a child would
# hold it up: in from the left edge, held a second left of the middle, brought to the right and
# nearer while it turns, tipped back and up again, then taken out to the right, and the room is
# seen alone again. Beside the video it writes the card's true corners in every picture that
# shows it (`PICTURE x,y x,y x,y x,y`: the card image's top left, top right, bottom right and
# bottom left, in video pixels), which the tests hold the drawn prop to.
#
#   make_demo_camera.sh [OUT.mp4 [CORNERS.txt]]
#     (default: assets/camera/cat-held-up.mp4 and assets/camera/cat-held-up.corners.txt)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/assets/camera/cat-held-up.mp4}"
corners_out="${2:-${out%.mp4}.corners.txt}"
card="$root/assets/scenes/Cards/cat.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

width=360
height=640
pictures=96
shake=8  # the room is drawn this much larger on each side, for the phone's shake

# The room, once: a wall, a shelf of books, a framed picture, a table with a cup.
room_width=$((width + 2 * shake))
room_height=$((height + 2 * shake))
books="$(awk -v w="$room_width" 'BEGIN {
  srand(5); x = 6
  while (x < w - 10) {
    bw = 10 + int(rand() * 18); bh = 50 + int(rand() * 40)
    printf "fill hsl(%d,%d%%,%d%%) rectangle %d,%d %d,%d ", int(rand() * 360), 40 + int(rand() * 40),
      25 + int(rand() * 40), x, 208 - bh, x + bw, 208
    x += bw + int(rand() * 8)
  }
}')"
convert -size "${room_width}x${room_height}" gradient:'#e8dcc6-#cbbd9f' \
  -fill '#6b4a2e' -draw "rectangle 0,208 $room_width,220" -draw "$books" \
  -fill '#f2f2f2' -stroke '#444444' -draw "rectangle 258,268 338,338" \
  -stroke none -fill '#7fa7c9' -draw "rectangle 264,274 332,332" \
  \( -size "$((room_width * 2))x240" xc:'#8a5a34' -seed 3 -attenuate 0.6 +noise Gaussian \
     -motion-blur 0x18+0 -gravity center -crop "${room_width}x240+0+0" +repage \) \
  -gravity northwest -geometry +0+418 -composite \
  -fill '#c8503c' -draw "ellipse 68,478 28,14 0,360" -fill '#e9e4d8' -draw "rectangle 48,448 88,478" \
  -depth 8 "$work/room.png"

# Per picture: the room's crop offset and the card's four corners (none while it is out of view),
# through a pinhole camera of 60 degrees (the scene's main camera) with the card 0.6 wide at
# `depth`: centre (cx, cy) in pixels, tipped back by `tilt` and turned in the picture by `roll`
# degrees. Each stretch of the path starts where the one before ended; a small sway runs through.
awk -v n="$pictures" -v w="$width" -v h="$height" -v shake="$shake" '
function smooth(t) { t = t < 0 ? 0 : (t > 1 ? 1 : t); return t * t * (3 - 2 * t) }
function ease_out(t) { return 1 - (1 - t) * (1 - t) }
BEGIN {
  pi = atan2(0, -1); f = h / 2 / (sin(pi / 6) / cos(pi / 6)); px = w / 2; py = h / 2
  for (i = 0; i < n; i++) {
    ox = shake + int(3 * sin(i * 0.21) + 2 * sin(i * 0.53)); oy = shake + int(3 * cos(i * 0.17))
    if (i < 6 || i >= 86) { print i, ox, oy; continue }
    move = smooth((i - 40) / 20)  # from the left to the right, nearer, turning
    cx = 110 + 130 * move; cy = 300 + 30 * move; depth = 3.9 - 1.0 * move; roll = 8 - 28 * move
    tilt = 18 + 3 * sin(i * 0.11)
    if (i < 18) cx = -130 + 240 * ease_out((i - 6) / 12)                    # in from the left edge
    if (i >= 60 && i < 74) tilt += 24 * sin(pi * (i - 60) / 14)             # tipped back and up again
    if (i >= 74) { t = (i - 74) / 12; cx += 320 * t * t; roll -= 15 * t * t }  # out to the right
    cx += 5 * sin(i * 0.13); cy += 4 * sin(i * 0.19)
    ct = cos(tilt * pi / 180); st = sin(tilt * pi / 180); cr = cos(roll * pi / 180); sr = sin(roll * pi / 180)
    X = (cx - px) * depth / f; Y = (cy - py) * depth / f
    split("-1 1 1 -1", sx, " "); split("-1 -1 1 1", sy, " ")
    corners = ""
    for (k = 1; k <= 4; k++) {
      x = sx[k] * 0.3; y = sy[k] * 0.45
      y2 = ct * y; z2 = st * y
      x3 = cr * x - sr * y2; y3 = sr * x + cr * y2
      corners = corners sprintf(" %.2f,%.2f", px + f * (x3 + X) / (z2 + depth), py + f * (y3 + Y) / (z2 + depth))
    }
    print i, ox, oy, corners
  }
}' >"$work/path.txt"

while read -r i ox oy a b c d; do
  frame="$work/$(printf '%03d' "$i").png"
  if [ -z "${a:-}" ]; then
    convert "$work/room.png" -crop "${width}x${height}+$ox+$oy" +repage "$frame"
  else
    convert "$work/room.png" -crop "${width}x${height}+$ox+$oy" +repage \
      \( "$card" -alpha set -virtual-pixel transparent \
         +distort Perspective "0,0 $a  400,0 $b  400,600 $c  0,600 $d" \) \
      -layers flatten -alpha off "$frame"
  fi
done <"$work/path.txt"

mkdir -p "$(dirname "$out")"
ffmpeg -hide_banner -loglevel error -y -framerate 30 -i "$work/%03d.png" -c:v libx264 -preset veryslow -crf 24 \
  -pix_fmt yuv420p -threads 1 -movflags +faststart -map_metadata -1 "$out"
awk 'NF == 7 { print $1, $4, $5, $6, $7 }' "$work/path.txt" >"$corners_out"
echo "make_demo_camera: $out ($(stat -c %s "$out") bytes, $pictures pictures)"

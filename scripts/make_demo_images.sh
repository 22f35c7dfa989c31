#!/usr/bin/env bash
# Makes the demo's pictures with ImageMagick, so every committed image can be regenerated:
# the camera picture the photo scene stands in front of (a wall over a wooden table, lit from
# the upper left, with a little sensor noise) and the on-screen buttons' icons.
#
#   make_demo_images.sh          writes them under assets/resources/
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
res="$root/assets/resources"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$res/photo" "$res/ui"

# PNG24 keeps every file 8-bit RGB, the one kind the host's images need.
camera_picture() {
  convert -size 270x216 gradient:'#e6dfd2-#c6b9a4' "$work/wall.png"
  convert -seed 3 -size 270x6 xc: +noise Random -colorspace gray -blur 0x0.6 -resize 270x280! -wave 4x200 \
    -crop 270x264+0+8 +repage +level-colors '#6f4527,#b9885a' "$work/wood.png"
  convert "$work/wall.png" "$work/wood.png" -append \
    \( -size 540x960 radial-gradient:'#ffffff'-'#8a8a8a' -crop 270x480+60+120 +repage \) -compose multiply -composite \
    -seed 5 -attenuate 0.08 +noise Gaussian -depth 8 -type TrueColor "PNG24:$res/photo/room.png"
}

# A light glyph drawn on a dark rounded tile of the icon's size.
icon() {
  local out="$1" size="$2" draw="$3"
  local w="${size%x*}" h="${size#*x}"
  convert -size "$size" xc:'#1e2a3a' -fill '#3a5f8a' -draw "roundrectangle 4,4 $((w - 5)),$((h - 5)) 18,18" \
    -fill '#f2f2f2' -stroke '#f2f2f2' -draw "$draw" -depth 8 -type TrueColor "PNG24:$out"
}

camera_picture
icon "$res/ui/photo.png" 160x160 "roundrectangle 36,58 124,118 8,8 rectangle 62,46 98,60 fill #3a5f8a circle 80,88 80,106 fill #f2f2f2 circle 80,88 80,98"
icon "$res/ui/sun.png" 160x160 "circle 80,80 80,108 stroke-width 6 line 80,22 80,40 line 80,120 80,138 line 22,80 40,80 line 120,80 138,80"
icon "$res/ui/music-on.png" 300x150 "ellipse 120,104 18,13 0,360 ellipse 186,94 18,13 0,360 rectangle 134,40 140,104 rectangle 200,30 206,94 polygon 134,40 206,30 206,44 134,54"
icon "$res/ui/music-off.png" 300x150 "ellipse 120,104 18,13 0,360 ellipse 186,94 18,13 0,360 rectangle 134,40 140,104 rectangle 200,30 206,94 polygon 134,40 206,30 206,44 134,54 stroke-width 8 line 90,28 230,124"

# The card scene's bar: a light glyph on the bar buttons' blue, drawn inside the button's tile.
glyph() {
  convert -size 120x120 xc:'#3a5f8a' -fill '#f2f2f2' -stroke '#f2f2f2' -draw "$2" -depth 8 -type TrueColor \
    "PNG24:$res/ui/$1.png"
}
glyph again "circle 40,60 40,110 fill #3a5f8a circle 40,60 40,98 fill #f2f2f2 circle 40,60 40,86 fill #3a5f8a circle 40,60 40,74 stroke #3a5f8a rectangle 0,0 60,120 fill #f2f2f2 stroke #f2f2f2 polygon 8,46 28,46 54,22 54,98 28,74 8,74"
glyph camera "roundrectangle 12,36 108,100 10,10 rectangle 40,22 80,38 fill #3a5f8a circle 60,68 60,90 fill #f2f2f2 circle 60,68 60,80"
glyph paw "ellipse 60,80 26,22 0,360 ellipse 26,52 10,13 0,360 ellipse 46,30 10,13 0,360 ellipse 74,30 10,13 0,360 ellipse 94,52 10,13 0,360"
glyph more "roundrectangle 16,26 104,40 6,6 roundrectangle 16,53 104,67 6,6 roundrectangle 16,80 104,94 6,6"

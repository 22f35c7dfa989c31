#!/usr/bin/env bash
# The page's end-to-end test (scripts/web.sh test): the built page served by `flashcards serve
# --web` on 127.0.0.1, driven in Debian's headless chromium by puppeteer-core (page_test.mjs)
# with a fake camera playing the demo's camera video, then one showing its first picture, beside
# the native build's frames of the same moments (page_setup.sh prepares the browser's side).
#   page_test.sh SITE_DIR NATIVE_BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/page_setup.sh"
page_setup "$1" "$2"

# The native frame of the menu's moment the test compares: two seconds into the menu (frame 120).
# The card scene's is made by the test itself, shown the picture the page took from its camera.
printf 'wait 2s\nframe menu.png\n' >"$scratch/menu.script"
(cd "$scratch" && "$native/flashcards" run --frames-out "$scratch" menu.script 2>run.log) ||
  { cat "$scratch/run.log" >&2; exit 1; }
# The still camera: the video's first picture, with no card in it.
ffmpeg -loglevel error -i "$root/assets/camera/cat-held-up.mp4" -frames:v 1 -pix_fmt yuv420p "$scratch/still.y4m"

PUPPETEER_MODULES="$node_dir/node_modules" node "$here/page_test.mjs" "http://127.0.0.1:$port/" "$scratch/camera.y4m" \
  "$scratch/still.y4m" "$scratch/menu.png" "$native/flashcards" "$scratch"

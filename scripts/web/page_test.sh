#!/usr/bin/env bash
# The page's end-to-end test (scripts/web.sh test): the built page served by `flashcards serve
# --web` on 127.0.0.1, driven in Debian's headless chromium by puppeteer-core (page_test.mjs)
# with a fake camera playing the demo's camera video, beside the native build's frame of the
# same moment. puppeteer-core comes from npm into build-web/node/.
#   page_test.sh SITE_DIR NATIVE_BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
site="$(cd "$1" && pwd)"
native="$(cd "$2" && pwd)"
node_dir="$root/build-web/node"

if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  npm install --silent --no-audit --no-fund --prefix "$node_dir" puppeteer-core@24 >/dev/null
fi
cmake --build "$native" -j "${FLASHCARDS_WEB_JOBS:-$(nproc)}" --target flashcards >/dev/null

scratch="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The camera: chromium plays a .y4m file as its fake device, in a loop.
ffmpeg -loglevel error -i "$root/assets/camera/cat-held-up.mp4" -pix_fmt yuv420p "$scratch/camera.y4m"
# The native frame of the moment the test compares: two seconds into the menu (frame 120).
printf 'wait 2s\nframe menu.png\n' >"$scratch/menu.script"
(cd "$scratch" && "$native/flashcards" run --frames-out "$scratch" menu.script 2>run.log) ||
  { cat "$scratch/run.log" >&2; exit 1; }

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$native/flashcards" serve --web "$site" --port "$port" >"$scratch/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

PUPPETEER_MODULES="$node_dir/node_modules" node "$here/page_test.mjs" "http://127.0.0.1:$port/" "$scratch/camera.y4m" \
  "$scratch/menu.png"

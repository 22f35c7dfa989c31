# What the page's test and benchmark share (sourced by page_test.sh and page_bench.sh): puppeteer-core
# from npm into build-web/node/, the native build's `flashcards`, a scratch folder, the fake camera
# (the demo's camera video as a .y4m, which chromium plays in a loop) and the built page served by
# `flashcards serve --web` on a free port of 127.0.0.1. Sets: root, site, native, node_dir,
# scratch, port; the server and the scratch folder go when the script exits.
#   page_setup SITE_DIR NATIVE_BUILD_DIR
page_setup() {
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  site="$(cd "$1" && pwd)"
  native="$(cd "$2" && pwd)"
  node_dir="$root/build-web/node"
  if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
    npm install --silent --no-audit --no-fund --prefix "$node_dir" puppeteer-core@24 >/dev/null
  fi
  cmake --build "$native" -j "${FLASHCARDS_WEB_JOBS:-$(nproc)}" --target flashcards >/dev/null

  scratch="$(mktemp -d)"
  page_server=""
  trap page_cleanup EXIT
  ffmpeg -loglevel error -i "$root/assets/camera/cat-held-up.mp4" -pix_fmt yuv420p "$scratch/camera.y4m"

  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  "$native/flashcards" serve --web "$site" --port "$port" >"$scratch/serve.log" 2>&1 &
  page_server=$!
  for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
  done
}

page_cleanup() {
  [ -n "$page_server" ] && kill "$page_server" 2>/dev/null && wait "$page_server" 2>/dev/null
  rm -rf "$scratch"
}

#!/usr/bin/env bash
# The page's benchmark run (bench/page_bench.cpp starts it): the built page served and driven in
# headless chromium as the page's test does (page_setup.sh), its figures printed as one JSON
# object by page_bench.mjs.
#   page_bench.sh SITE_DIR NATIVE_BUILD_DIR [TRACKED_STEPS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/page_setup.sh"
page_setup "$1" "$2"
PUPPETEER_MODULES="$node_dir/node_modules" node "$here/page_bench.mjs" "http://127.0.0.1:$port/" "$scratch/camera.y4m" \
  "${3:-150}"

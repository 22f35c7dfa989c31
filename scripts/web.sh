#!/usr/bin/env bash
# The web build. `./scripts/web.sh` installs what it needs (scripts/web/setup.sh), builds the
# libraries once from Debian's sources (scripts/web/deps.sh, cached outside the clone), then the
# page with Debian's emscripten into build-web/site/ (index.html, page.js, flashcards.js, .wasm,
# .data, the sound worklet and the language packs). `./scripts/web.sh test` builds the same and
# runs the web tests: the unit tests under node, then the page in headless chromium. Serve the
# page with `flashcards serve --web build-web/site`. `./scripts/web.sh prepare` does only what
# needs no desktop build (the installs, the libraries, the page's and the unit tests' programs):
# CI starts it beside the desktop build, then runs `test`.
# FLASHCARDS_WEB_JOBS sets the parallel jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/web/env.sh"
jobs="${FLASHCARDS_WEB_JOBS:-$(nproc)}"
export FLASHCARDS_WEB_JOBS="$jobs"

case "${1:-build}" in
  build | test | prepare) ;;
  -h | --help)
    sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web.sh: unknown command '$1' (build, test or prepare)" >&2
    exit 2
    ;;
esac

"$root/scripts/setup.sh"
"$root/scripts/web/setup.sh"
deps="$("$root/scripts/web/deps.sh")"

# Only the web build's own libraries are found: pkg-config and CMake look in the dependencies'
# folder and never at this machine's.
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig:$deps/share/pkgconfig"
export PKG_CONFIG_PATH=""
# Libraries found in another dependencies' folder stay in CMake's cache: a new folder (a changed
# recipe) configures afresh, or the page would link the old one's.
fresh=()
cache_file="$root/build-web/cmake/CMakeCache.txt"
if [ -f "$cache_file" ] && grep -o '/[^]=;:[]*/deps-[0-9a-f]*-emcc[0-9.]*' "$cache_file" | grep -v -x -F "$deps" >/dev/null; then
  fresh=(--fresh)
fi
cmake --preset web "${fresh[@]}" -S "$root" -DFLASHCARDS_CORE_ONLY=ON -DFLASHCARDS_WEB_DEPS="$deps" \
  -DCMAKE_FIND_ROOT_PATH="$deps" -DCMAKE_PREFIX_PATH="$deps" >/dev/null
if [ "${1:-build}" = prepare ]; then
  cmake --build "$root/build-web/cmake" -j "$jobs" --target flashcards_page web_unit_tests
  exit 0
fi
cmake --build "$root/build-web/cmake" -j "$jobs" --target flashcards_page

# The language packs the page downloads from its own folder: built by the desktop build's pack
# tool (the same bytes as build/packs).
(
  unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH
  [ -f "$root/build/build.ninja" ] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j "$jobs" --target packs
)
mkdir -p "$root/build-web/site/packs"
cp "$root"/build/packs/*.zip "$root/build-web/site/packs/"
echo "web.sh: the page is built in build-web/site (dependencies: $deps); serve it with" \
  "build/flashcards serve --web build-web/site" >&2

if [ "${1:-build}" = test ]; then
  "$root/scripts/web/test.sh" "$root/build-web/cmake"
  "$root/scripts/web/page_test.sh" "$root/build-web/site" "$root/build"
fi

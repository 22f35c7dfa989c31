#!/usr/bin/env bash
# Installs what the web build and its tests need from Debian: the emscripten toolchain, the tools
# that unpack Debian's source packages, the fonts the page carries and the tool that cuts the CJK
# ones down (python3-fonttools), and chromium and npm for the page's tests. Adds deb-src lines for
# the suites apt already uses, so `apt-get source` can fetch the dependencies' sources.
# Idempotent: nothing is installed or written twice.
set -euo pipefail

packages=(emscripten binaryen dpkg-dev icu-devtools chromium fonts-noto-core fonts-noto-cjk python3-fonttools brotli python3)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# deb-src lines mirroring each deb822 source file's suites and archive.
src_list=/etc/apt/sources.list.d/flashcards-web-src.sources
if [ ! -f "$src_list" ]; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src_list" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[^\n]*deb/ && !/Types:[^\n]*deb-src/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/flashcards-web-src.list >/dev/null
  fi
  if [ -s "$tmp" ]; then $sudo install -m 644 "$tmp" "$src_list"; fi
  rm -f "$tmp"
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches puppeteer-core for the page's test; a machine whose node came from elsewhere keeps it.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Installs what the build needs, builds the flashcards command and runs `flashcards demo`,
# which leaves log.txt, dump.json and device/ in demo-out/ under the current folder.
# Arguments go to `flashcards demo` (for example --out DIR). FLASHCARDS_BUILD_DIR picks the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target flashcards -j "$(nproc)"
"$build/flashcards" demo "$@"

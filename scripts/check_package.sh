#!/usr/bin/env bash
# Installs the library into a temporary prefix and builds and runs examples/embed against the
# installed package, as another project would use it. FLASHCARDS_BUILD_DIR picks the build folder
# the library comes from (default build-pkg; CI passes build/, whose objects test.sh has built).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build-pkg}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/setup.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DFLASHCARDS_BENCH=OFF >/dev/null
cmake --build "$build" --target flashcards_system flashcards_host -j "$(nproc)"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$root/examples/embed" -B "$work/embed" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/embed" -j "$(nproc)"
"$work/embed/embed"

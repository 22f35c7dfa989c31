#!/usr/bin/env bash
# Installs what the build needs, builds everything (command, tests, benchmarks) and runs every
# test. Arguments go to the CMake configure step. FLASHCARDS_BUILD_DIR picks the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

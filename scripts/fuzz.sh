#!/usr/bin/env bash
# Builds the pack installer's fuzz target with clang and libFuzzer and runs it for SECONDS
# (default 60) from the seed corpus in fuzz/corpus/save_zip/ and the tokens in
# fuzz/dict/zip.dict, working in a copy of the corpus so the seeds stay as committed. A finding
# leaves its input (crash-*) in the build folder and exits non-zero.
# FLASHCARDS_FUZZ_BUILD_DIR picks the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: fuzz.sh [SECONDS]" >&2; exit 2; }

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFLASHCARDS_FUZZ=ON -DFLASHCARDS_BENCH=OFF >/dev/null
cmake --build "$build" --target save_zip_fuzz -j "$(nproc)"

corpus="$build/corpus/save_zip"
rm -rf "$corpus" && mkdir -p "$corpus"
cp "$root"/fuzz/corpus/save_zip/* "$corpus/"
cd "$build"
./save_zip_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 -dict="$root/fuzz/dict/zip.dict" "$corpus"

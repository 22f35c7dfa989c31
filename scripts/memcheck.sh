#!/usr/bin/env bash
# Runs `flashcards demo` under valgrind's memcheck: any invalid read or write, use of an
# uninitialised value, bad free or definite leak fails the run. The demo's outputs go to a
# temporary folder; valgrind's report is kept in BUILD/memcheck.log. scripts/valgrind.supp names
# the libraries' own once-per-process blocks, which are not this project's leaks. Arguments go to valgrind
# before the command (for example --leak-check=full --show-leak-kinds=all for every leak kind).
# FLASHCARDS_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target flashcards -j "$(nproc)"

report="$build/memcheck.log"
echo "memcheck: flashcards demo under valgrind (report in $report)"
if ! valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --show-leak-kinds=definite \
    --suppressions="$root/scripts/valgrind.supp" \
    --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30 --log-file="$report" "$@" \
    "$build/flashcards" demo --out "$work/demo-out" >"$work/demo.txt" 2>&1; then
  tail -n 20 "$work/demo.txt" >&2
  grep -E '^==[0-9]+== (ERROR SUMMARY|.*(Invalid|uninitialised|definitely lost|Mismatched))' "$report" | head -n 20 >&2
  echo "memcheck: errors under valgrind; the full report is $report" >&2
  exit 1
fi
grep -E 'ERROR SUMMARY|definitely lost' "$report" | sed 's/^==[0-9]*== /memcheck: /'

#!/usr/bin/env bash
# Builds every benchmark in bench/ and runs them one after the other, then prints one table:
# each figure beside its peer's, measured in the same run, and its goal. Each benchmark's own
# report is kept in BUILD/bench/NAME.txt. Benchmarks are timed on a quiet machine; run nothing
# else meanwhile. Exits non-zero only when a benchmark could not run; a missed goal is shown.
# Each benchmark writes its rows to the file FLASHCARDS_BENCH_TABLE names (bench/bench_table.h).
#
#   bench.sh [NAME...]    NAMEs pick benchmarks (frame_bench, png_bench, ...)
#
# FLASHCARDS_BUILD_DIR picks the build folder (default build/). worker_recognition_bench runs the
# web build's recogniser under node beside the native one: it needs the web build
# (./scripts/web.sh, into build-web/), whose half of it is built here; without it, it is not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build}"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/bench/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DFLASHCARDS_BENCH=ON >/dev/null
cmake --build "$build" --target "${names[@]}" -j "$(nproc)" >&2

# The web build's half of the worker recognition benchmark, when there is a web build.
web_half() {
  [ -f "$root/build-web/cmake/build.ninja" ] || return 1
  (
    source "$root/scripts/web/env.sh"
    deps="$("$root/scripts/web/deps.sh")"
    export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig:$deps/share/pkgconfig" PKG_CONFIG_PATH=""
    cmake --build "$root/build-web/cmake" --target web_recognition_bench -j "$(nproc)" >&2
  ) && export FLASHCARDS_WEB_RECOGNITION="$root/build-web/cmake/web_recognition_bench.js"
}
for name in "${names[@]}"; do
  if [ "$name" = worker_recognition_bench ]; then web_half || echo "bench: no web build, so no worker_recognition_bench" >&2; fi
done

reports="$build/bench"
mkdir -p "$reports"
rows="$reports/table.tsv"
: >"$rows"
status=0
for name in "${names[@]}"; do
  echo "bench: $name" >&2
  rm -f "$reports/$name.tsv"
  if [ "$name" = worker_recognition_bench ] && [ -z "${FLASHCARDS_WEB_RECOGNITION:-}" ]; then
    printf '%s\t%s\t-\t-\t-\tnot run\n' "$name" "no web build: ./scripts/web.sh makes one" >>"$rows"
    continue
  fi
  if ! FLASHCARDS_BENCH_TABLE="$reports/$name.tsv" "$build/$name" >"$reports/$name.txt" 2>&1; then
    printf '%s\t%s\t-\t-\t-\tFAILED\n' "$name" "did not finish; see $reports/$name.txt" >>"$rows"
    status=1
  elif [ -s "$reports/$name.tsv" ]; then
    sed "s/^/$name\t/" "$reports/$name.tsv" >>"$rows"
  else
    printf '%s\t%s\t-\t-\t-\t?\n' "$name" "no table rows; its report: $reports/$name.txt" >>"$rows"
  fi
done

echo
awk -F '\t' '
  { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  END {
    split("benchmark|figure|ours|peer|goal|result", head, "|")
    for (i = 1; i <= 6; ++i) if (length(head[i]) > width[i]) width[i] = length(head[i])
    for (r = 0; r <= NR; ++r) {
      line = ""
      for (i = 1; i <= 6; ++i) line = line sprintf(i < 6 ? "%-" width[i] "s  " : "%s", r ? cell[r, i] : head[i])
      print line
    }
  }' "$rows"
exit $status

#!/usr/bin/env bash
# Builds every fuzz target in fuzz/ (each NAME_fuzz.cpp) with clang and libFuzzer and runs each
# for SECONDS (default 20), as many side by side as there are cores (each target is one process
# on one core, so each still gets its SECONDS of fuzzing). Each target works in its own corpus
# under the build folder, seeded from the committed fuzz/corpus/NAME/ and from the demo's own
# files of its kind; the committed seeds stay as they are. A finding starts no further target:
# its input is left in BUILD/findings/ and the script exits non-zero once the running ones end.
#
#   fuzz_all.sh [SECONDS] [NAME...]    NAMEs pick targets (scene_file, session_script, ...)
#
# FLASHCARDS_FUZZ_BUILD_DIR picks the build folder (default build-fuzz); FLASHCARDS_FUZZ_JOBS how
# many targets run at once (default: the cores); FLASHCARDS_FUZZ_SEED the seed of libFuzzer's
# mutations (default 1, so a run repeats what an earlier run of the same tree tried first and a
# CI failure can be replayed; 0 lets libFuzzer pick a new one, for longer runs that look further).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-20}"
mutation_seed="${FLASHCARDS_FUZZ_SEED:-1}"
[[ "$mutation_seed" =~ ^[0-9]+$ ]] || { echo "fuzz_all.sh: FLASHCARDS_FUZZ_SEED must be a whole number" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: fuzz_all.sh [SECONDS] [NAME...]" >&2; exit 2; }
[ $# -gt 0 ] && shift

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    names+=("${name%_fuzz}")
  done
fi

# The demo's files of each input kind, as more seeds: NAME -> globs under the root.
declare -A extra_seeds=(
  [scene_file]="assets/scenes/*.json"
  [template_file]="assets/resources/*.json assets/resources/*/*.json"
  [session_script]="assets/*.script"
  [catalogue]="assets/streaming/LanguagePeizhi.xml"
  [model_file]="assets/resources/models/apple.glb assets/resources/models/balloon.glb"
)
# Libfuzzer's dictionaries of the formats' tokens: NAME -> fuzz/dict/FORMAT.dict.
declare -A dictionary=([save_zip]=zip [scene_file]=json [template_file]=json [camera_calibration]=json [preference_file]=xml [catalogue]=xml [session_script]=script)
# Room for files nested past the readers' limits (256 XML elements, 256 objects) and for huge texts;
# a picture's header may lie behind a few kilobytes of JPEG segments.
declare -A max_len=([save_zip]=65536 [scene_file]=65536 [template_file]=65536 [preference_file]=65536 [catalogue]=65536 [card_database]=16384 [model_file]=131072 [picture_header]=8192)

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFLASHCARDS_FUZZ=ON -DFLASHCARDS_BENCH=OFF >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzz"); done
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

# fuzz NAME: seeds NAME's corpus and fuzzes it for $seconds; its libFuzzer log is BUILD/NAME.log.
fuzz() {
  local name="$1" corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  shopt -s nullglob
  local seeds=("$root/fuzz/corpus/$name"/*)
  for pattern in ${extra_seeds[$name]:-}; do seeds+=("$root"/$pattern); done
  shopt -u nullglob
  for seed in "${seeds[@]}"; do
    local rel="${seed#"$root"/}"
    cp -n "$seed" "$corpus/${rel//\//_}"
  done
  local flags=(-seed="$mutation_seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$name]:-4096}"
               -print_final_stats=1 -artifact_prefix="$build/findings/$name-")
  [ -z "${dictionary[$name]:-}" ] || flags+=(-dict="$root/fuzz/dict/${dictionary[$name]}.dict")
  echo "fuzz: $name for ${seconds} s, seed $mutation_seed ($(ls "$corpus" | wc -l) inputs in its corpus)"
  (cd "$build" && "./${name}_fuzz" "${flags[@]}" "$corpus" 2>"$build/$name.log") || {
    tail -n 40 "$build/$name.log" >&2
    echo "fuzz: $name found a fault; its input is in $build/findings/" >&2
    return 1
  }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$name.log" | sed "s/^/fuzz: $name /"
}

mkdir -p "$build/findings"
jobs="${FLASHCARDS_FUZZ_JOBS:-$(nproc)}"
running=0 failed=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  [ "$failed" -eq 0 ] || break
  fuzz "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"

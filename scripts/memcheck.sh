#!/usr/bin/env bash
# Runs `flashcards demo` under valgrind's memcheck and, beside it, a short session of the photo
# scene with a video file as its camera and the session written as a video: any invalid read or
# write, use of an uninitialised value, bad free or definite leak fails the run. The demo leaves its tour video
# out here (drawing every frame under valgrind would take minutes); the short session runs the
# same camera and video code. Outputs go to a temporary folder; valgrind's reports are kept in
# BUILD/memcheck.log and BUILD/memcheck-media.log. scripts/valgrind.supp names the libraries' own
# once-per-process blocks, which are not this project's leaks. Arguments go to valgrind before the
# command (for example --leak-check=full --show-leak-kinds=all for every leak kind).
# FLASHCARDS_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FLASHCARDS_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target flashcards -j "$(nproc)"

# memcheck NAME REPORT COMMAND...: runs COMMAND under valgrind, its output in $work/NAME.txt.
memcheck() {
  local name="$1" report="$2"
  shift 2
  echo "memcheck: $name under valgrind (report in $report)"
  if ! valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --show-leak-kinds=definite \
      --suppressions="$root/scripts/valgrind.supp" \
      --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30 --log-file="$report" "${options[@]}" \
      "$@" >"$work/$name.txt" 2>&1; then
    tail -n 20 "$work/$name.txt" >&2
    grep -E '^==[0-9]+== (ERROR SUMMARY|.*(Invalid|uninitialised|definitely lost|Mismatched))' "$report" | head -n 20 >&2
    echo "memcheck: errors under valgrind; the full report is $report" >&2
    exit 1
  fi
  grep -E 'ERROR SUMMARY|definitely lost' "$report" | sed 's/^==[0-9]*== /memcheck: /'
}

# The two runs go side by side: valgrind runs a program's threads one at a time, on one core.
options=("$@")
# valgrind runs a program some forty times slower: the frame-start wait for background work (10 s of
# real time by default) is given room in both runs, so each does the same work in the same frames as without it.
memcheck demo "$build/memcheck.log" "$build/flashcards" demo --out "$work/demo-out" --no-video --wait-limit 600 &
demo=$!
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 30 -c:v libx264 -pix_fmt yuv420p \
  "$work/camera.mp4"
memcheck media "$build/memcheck-media.log" "$build/flashcards" run "$root/assets/photo.script" --scene Photo --wait-limit 600 \
  --camera "$work/camera.mp4" --video-out "$work/session.mp4" --device "$work/device" &
media=$!
failed=0
wait "$demo" || failed=1
wait "$media" || failed=1
exit "$failed"

#!/usr/bin/env bash
# Frames drawn by the rasteriser are the same bytes whichever compiler and optimisation level
# built it: tests/determinism/model_frames.cpp, as the project's own build made it (PROGRAM), is
# beside the same program and the drawing and model files it needs built two more ways here
# (g++ -O3 -march=native and clang++ -O2, each with -ffp-contract=off as the project builds).
# Each draws its frames on one thread and on three; the three files, and the two halves of
# each, must match. A small program keeps the cost to two quick builds.
#
#   three_builds.sh SOURCE_DIR WORK_DIR PROGRAM
set -euo pipefail
src="$1"
work="$2"
program="$3"
mkdir -p "$work"
files=(tests/determinism/model_frames.cpp src/host/draw/raster.cpp src/host/draw/raster_shaded.cpp
       src/host/draw/raster_shaded_rows.cpp src/host/draw/row_workers.cpp src/host/draw/mesh.cpp src/host/draw/png.cpp
       src/host/image/image.cpp src/host/loop/cores.cpp src/host/loop/worker_pool.cpp src/host/models/accessors.cpp
       src/host/models/glb_container.cpp src/host/models/model_reader.cpp src/host/models/pose.cpp
       src/host/models/model_painter.cpp)
build() {  # NAME COMPILER FLAGS...
  local name="$1" compiler="$2"
  shift 2
  local objects=()
  for f in "${files[@]}"; do
    local o="$work/$name-$(basename "$f" .cpp).o"
    "$compiler" -std=c++20 -ffp-contract=off "$@" -I"$src/src" -c "$src/$f" -o "$o" &
    objects+=("$o")
  done
  wait
  "$compiler" "${objects[@]}" -ltinygltf -lpng -lz -pthread -o "$work/$name"
  "$work/$name" "$src/assets/resources/models" "$work/$name.frames"
}
"$program" "$src/assets/resources/models" "$work/build.frames"
build native g++ -O3 -march=native
build clang clang++ -O2
size=$(stat -c %s "$work/build.frames")
half=$((size / 2))
[ "$size" -gt 0 ] || { echo "no frames were drawn" >&2; exit 1; }
cmp <(head -c "$half" "$work/build.frames") <(tail -c "$half" "$work/build.frames") ||
  { echo "one thread and three drew other bytes" >&2; exit 1; }
for other in native clang; do
  cmp "$work/build.frames" "$work/$other.frames" || { echo "the $other build drew other bytes than the project's" >&2; exit 1; }
done
echo "the same $size bytes from the project's build, g++ -O3 -march=native and clang++ -O2, on one thread and on three"

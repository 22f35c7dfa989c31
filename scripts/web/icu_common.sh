#!/usr/bin/env bash
# ICU's common library (break iterators, properties, UTF-16) for the web build, compiled
# straight from its sources, and its data trimmed to line, word and character breaking (Thai
# by dictionary; the CJK word dictionary is left out: line breaking does not use it), linked in
# as libicudata.a, so neither the page nor node has a data file to find.
#   icu_common.sh ICU_SOURCE_DIR PREFIX WORK_DIR JOBS
set -euo pipefail
src="$1" prefix="$2" work="$3" jobs="$4"
mkdir -p "$work/obj" "$prefix/lib" "$prefix/include/unicode" "$prefix/share/icu"

flags=($WEB_CFLAGS $WEB_OPT -std=c++17 -I"$src/common" -DU_COMMON_IMPLEMENTATION -DU_STATIC_IMPLEMENTATION
  -DU_ATTRIBUTE_DEPRECATED= -DUCONFIG_NO_LEGACY_CONVERSION=1 -DU_ENABLE_DYLOAD=0 -DU_HAVE_MMAP=0)
ls "$src"/common/*.cpp |
  xargs -P "$jobs" -I{} sh -c 'f="$0" w="$1"; shift; em++ "$@" -c "$f" -o "$w/obj/$(basename "$f" .cpp).o"' \
    {} "$work" "${flags[@]}"
rm -f "$prefix/lib/libicuuc.a"
emar rcs "$prefix/lib/libicuuc.a" "$work"/obj/*.o
cp "$src"/common/unicode/*.h "$prefix/include/unicode/"

# The data: the break iterators only, as one common data file that the app loads at start.
items=(brkitr/res_index.res brkitr/root.res brkitr/line.brk brkitr/word.brk brkitr/char.brk brkitr/thaidict.dict)
printf '%s\n' "${items[@]}" >"$work/keep.txt"
mkdir -p "$work/data/brkitr"
icupkg -tl -x "$work/keep.txt" -d "$work/data" "$src/data/in/icudt72l.dat"
# root.res names every rule set and dictionary; only those kept here are ever opened.
icupkg -tl --ignore-deps -a "$work/keep.txt" -s "$work/data" new "$prefix/share/icu/icudt72l.dat"
# The array is named after the file; ICU looks for its entry point, icudt72_dat.
genccode -q --skip-dll-export -d "$work" "$prefix/share/icu/icudt72l.dat"
sed -i 's/\bicudt72l_dat\b/icudt72_dat/' "$work/icudt72l_dat.c"
emcc $WEB_CFLAGS $WEB_OPT -I"$src/common" -c "$work/icudt72l_dat.c" -o "$work/icudt72l_dat.o"
rm -f "$prefix/lib/libicudata.a"
emar rcs "$prefix/lib/libicudata.a" "$work/icudt72l_dat.o"

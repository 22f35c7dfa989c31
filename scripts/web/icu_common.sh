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
# Sources that hold nothing the app's text code reaches (found by following its link through
# ICU's objects): character set converters, bidi (FriBiDi does it), IDNA, plugins. When the text
# code comes to call something in one of them, the link names it; take it off this list.
unused=(bytestriebuilder bytestrieiterator caniter cstr cwchar dtintrv filterednormalizer2 icudataver icuplug
  localematcher localeprioritylist locdistance locdspnm loclikelysubtags lsr messagepattern normlzr pluralmap
  propsvec punycode resbund_cnv restrace sharedobject simpleformatter static_unicode_sets ubidi ubidiln
  ubiditransform ubidiwrt ucasemap ucasemap_titlecase_brkiter ucat ucnv ucnv2022 ucnv_bld ucnv_cb ucnv_cnv ucnv_ct
  ucnv_err ucnv_ext ucnv_io ucnv_lmb ucnv_set ucnv_u16 ucnv_u32 ucnv_u7 ucnv_u8 ucnvbocu ucnvdisp ucnvhz ucnvisci
  ucnvlat1 ucnvmbcs ucnvscsu ucnvsel ucurr uidna uinit uiter ulist unifiedcache uniset_closure unistr_case_locale
  unistr_cnv unistr_props unistr_titlecase_brkiter unorm unormcmp ures_cnv usc_impl uscript uset uset_props ushape
  usprep ustr_cnv ustr_titlecase_brkiter ustr_wcs ustrcase_locale util_props utrie utrie2_builder uts46 uvectr64
  wintz)
ls "$src"/common/*.cpp | grep -v -x -F -f <(printf "$src/common/%s.cpp\n" "${unused[@]}") |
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

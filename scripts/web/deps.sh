#!/usr/bin/env bash
# Builds the libraries the web build links, with Debian's emscripten, from Debian's own source
# packages (`apt-get source`), keeping only the parts the app uses. The result is cached outside
# the clone under a key made of the recipe's hash (this script and the files it reads beside it)
# and the compiler's version, so a second run only prints the folder. Prints the install prefix (include/, lib/, lib/pkgconfig/, share/) on
# stdout; progress goes to stderr.
#   FLASHCARDS_WEB_CACHE  the cache folder (default: ~/.cache/flashcards-web)
#   FLASHCARDS_WEB_JOBS   parallel compile jobs (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"

cache="${FLASHCARDS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flashcards-web}"
jobs="${FLASHCARDS_WEB_JOBS:-$(nproc)}"
# Every file of the recipe is in the key: a change to any of them builds afresh.
recipe=("${BASH_SOURCE[0]}" "$here/env.sh" "$here/icu_common.sh" "$here/libarchive_config.h" "$here/curl_config.h"
  "$here/mpg123_config.h")
key="$(cat "${recipe[@]}" | sha256sum | cut -c1-16)-emcc$(emcc -dumpversion)"
prefix="$cache/deps-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

sources="$cache/sources"   # downloaded source packages, named by version, shared between keys
work="$cache/work-$key"     # unpacked trees and build folders; removed once the build is complete
mkdir -p "$sources" "$work" "$prefix"

# The source packages, by Debian's source name: zlib first (the others link it), then three
# chains side by side, each in the order its libraries need one another. A library's configure
# runs on one core, so another chain's compiling fills the rest.
first=(zlib)
chains=("libpng1.6 opencv" "libogg libvorbis mpg123 libsndfile fribidi pugixml libdeflate"
  "libarchive icu curl freetype harfbuzz tinygltf googletest")
packages=("${first[@]}" ${chains[*]})

say() { echo "web deps: $*" >&2; }

fetch_sources() {
  local missing=()
  for p in "${packages[@]}"; do
    compgen -G "$sources/${p}_*.dsc" >/dev/null || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "fetching the sources of ${missing[*]}"
  # A mirror may lack an upstream signature file (mpg123's .asc): apt then fails although every
  # file it did fetch matched the signed index. The package is taken when all the rest is there.
  (cd "$sources" && apt-get source --download-only -qq "${missing[@]}" >/dev/null 2>&1) || true
  for p in "${missing[@]}"; do check_source "$p"; done
}

# Fails unless the package's .dsc and every file it lists but the signatures are present with
# the checksums it names.
check_source() {
  local dsc sum file
  dsc="$(compgen -G "$sources/${1}_*.dsc" | sort -V | tail -n 1)" || { say "no source package of $1"; return 1; }
  sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1 \2/p' "$dsc" |
    while read -r sum file; do
      case "$file" in *.asc) continue ;; esac
      echo "$sum  $sources/$file" | sha256sum --check --status ||
        { say "the source of $1 is incomplete or damaged: $file"; return 1; }
    done
}

# Unpacks the package's source (Debian's patches applied) and prints its folder.
unpack() {
  local dsc
  dsc="$(ls "$sources/${1}"_*.dsc | sort -V | tail -n 1)"
  local dir="$work/src-$1"
  [ -d "$dir" ] || dpkg-source --no-check -x "$dsc" "$dir" >/dev/null 2>&1
  echo "$dir"
}

# Configures, builds and installs a CMake project into the prefix, static and optimised. Its
# configure checks compile without linking: emcc takes twice as long to link a test program as
# to compile it, and these libraries' checks of headers, types and flags answer the same either
# way (each one's cache was compared with a linked run's). curl's checks of functions and
# libraries do not (unlinked, every library seems present): it is built apart (build_curl).
cmake_build() {
  local src="$1" name
  name="$(basename "$src")"
  shift
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$WEB_CFLAGS" \
    -DCMAKE_C_FLAGS_RELEASE="$WEB_OPT -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$WEB_OPT -DNDEBUG" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
    -DCMAKE_CROSSCOMPILING_EMULATOR="${WEB_NODE// /;}" "$@" >"$work/build-$name.log" 2>&1 ||
    { tail -n 30 "$work/build-$name.log" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/build-$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1 ||
    { tail -n 30 "$work/build-$name.log" >&2; return 1; }
}

# Writes a pkg-config file for a library whose own build does not install one.
write_pc() {
  local name="$1" version="$2" libs="$3"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
Name: $name
Description: $name for the web build
Version: $version
Libs: -L\${prefix}/lib $libs
Cflags: -I\${prefix}/include
EOF
}

# Runs one step once: a stamp in the work folder lets an interrupted build go on where it stopped.
step() {
  local stamp="$work/.done-$1"
  [ -f "$stamp" ] && return
  local start=$SECONDS
  say "building $1"
  "build_$1"
  touch "$stamp"
  say "$1 took $((SECONDS - start)) s"
}

# Debian's zlib source leaves out the files its CMake build names; its own configure is enough.
build_zlib() {
  local src
  src="$(unpack zlib)"
  (cd "$src" && CFLAGS="$WEB_CFLAGS $WEB_OPT" emconfigure ./configure --static --prefix="$prefix" >"$work/zlib.log" 2>&1 &&
    emmake make -j "$jobs" install >>"$work/zlib.log" 2>&1) || { tail -n 30 "$work/zlib.log" >&2; return 1; }
}

# libdeflate 1.14 has a Makefile only; its library sources are few.
build_libdeflate() {
  local src
  src="$(unpack libdeflate)"
  emmake make -C "$src" -j "$jobs" libdeflate.a CC=emcc AR=emar CFLAGS="$WEB_CFLAGS $WEB_OPT" >"$work/libdeflate.log" 2>&1
  install -D -m 644 "$src/libdeflate.a" "$prefix/lib/libdeflate.a"
  install -D -m 644 "$src/libdeflate.h" "$prefix/include/libdeflate.h"
  write_pc libdeflate 1.14 -ldeflate
}

build_libpng1_6() {
  cmake_build "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$prefix"
}

build_pugixml() { cmake_build "$(unpack pugixml)" -DPUGIXML_BUILD_TESTS=OFF; }
build_libogg() { cmake_build "$(unpack libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF; }
build_libvorbis() { cmake_build "$(unpack libvorbis)" -DBUILD_TESTING=OFF; }

# WAV and Ogg Vorbis only: the FLAC and Opus codecs are compiled out, so their libraries are not needed.
build_libsndfile() {
  local src
  src="$(unpack libsndfile)"
  sed -i 's/^#if HAVE_EXTERNAL_XIPH_LIBS$/#if 0/' "$src/src/flac.c" "$src/src/ogg_opus.c"
  sed -i '/:FLAC::FLAC>/d; /:Opus::opus>/d' "$src/CMakeLists.txt"
  sed -i 's/(Vorbis_FOUND OR FLAC_FOUND OR OPUS_FOUND)/Vorbis_FOUND/' "$src/CMakeLists.txt"
  sndfile_mpeg_without_encoder "$src"
  cmake_build "$src" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_MPEG=ON -DENABLE_CPACK=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DINSTALL_MANPAGES=OFF
  grep -q libmpg123 "$prefix/lib/pkgconfig/sndfile.pc" || { say "libsndfile was built without MP3"; return 1; }
  sed -i '/^Requires.private:/s/ \(flac\|opus\)\b//g' "$prefix/lib/pkgconfig/sndfile.pc"
}

# The app only reads MP3, so libsndfile's MPEG support is built on mpg123 alone: the LAME
# encoder its CMake also asks for is left out and its functions answer "not supported" (and an
# ID3 tag's genre number, named from LAME's list, is not named).
sndfile_mpeg_without_encoder() {
  local src="$1"
  sed -i 's/if (TARGET mp3lame::mp3lame AND (TARGET MPG123::libmpg123))/if (TARGET MPG123::libmpg123)/' \
    "$src/cmake/SndFileChecks.cmake"
  sed -i '/:mp3lame::mp3lame>/d; s/set (EXTERNAL_MPEG_LIBS "-lmp3lame")/set (EXTERNAL_MPEG_LIBS "")/' "$src/CMakeLists.txt"
  sed -i 's/^#if HAVE_MPEG$/#if 0/' "$src/src/mpeg_l3_encode.c" "$src/src/id3.c"
  cat >>"$src/src/mpeg_l3_encode.c" <<'EOF'
#if HAVE_MPEG
int mpeg_l3_encoder_write_id3tag (SF_PRIVATE *UNUSED (psf)) { return SFE_UNIMPLEMENTED ; }
int mpeg_l3_encoder_set_quality (SF_PRIVATE *UNUSED (psf), double UNUSED (compression)) { return SF_FALSE ; }
int mpeg_l3_encoder_set_bitrate_mode (SF_PRIVATE *UNUSED (psf), int UNUSED (mode)) { return SF_FALSE ; }
int mpeg_l3_encoder_get_bitrate_mode (SF_PRIVATE *UNUSED (psf)) { return SF_BITRATE_MODE_CONSTANT ; }
#endif
EOF
}

# MP3 decoding for libsndfile: the generic C decoder's sources compiled from a list with a
# configuration header written for emscripten (mpg123_config.h), since its configure would take
# a minute of checks for seconds of compiling. mpg123.h is made from its template as configure
# would make it.
mpg123_sources=(compat/compat compat/compat_str libmpg123/{parse,frame,format,dct64,equalizer,id3,optimize,readers}
  libmpg123/{tabinit,libmpg123,index,layer1,layer2,layer3,ntom,synth_8bit,synth,synth_s32,synth_real,stringbuf,feature})
build_mpg123() {
  local src obj="$work/mpg123" api
  src="$(unpack mpg123)"
  api="$(sed -n 's/^API_VERSION=//p' "$src/configure.ac")"
  src="$src/src"
  mkdir -p "$obj" "$prefix/lib" "$prefix/include"
  cp "$here/mpg123_config.h" "$obj/config.h"
  sed -e "s/@PACKAGE_VERSION@/1.31.2/; s/@API_VERSION@/$api/; s/@BUILD_NO_LARGENAME@/1/" \
    -e 's|@INCLUDE_STDLIB_H@|#include <stdlib.h>|; s|@INCLUDE_SYS_TYPE_H@|#include <sys/types.h>|' \
    "$src/libmpg123/mpg123.h.in" >"$obj/mpg123.h"
  printf '%s\n' "${mpg123_sources[@]}" |
    xargs -P "$jobs" -I{} sh -c 'f="$0" s="$1" o="$2"; shift 2; emcc "$@" -c "$s/$f.c" -o "$o/$(echo "$f" | tr / _).o"' \
      {} "$src" "$obj" $WEB_CFLAGS $WEB_OPT -I"$obj" -I"$src/compat" -I"$src/libmpg123" -I"$src"
  rm -f "$prefix/lib/libmpg123.a"
  emar rcs "$prefix/lib/libmpg123.a" "$obj"/*.o
  install -m 644 "$obj/mpg123.h" "$src/libmpg123/fmt123.h" "$prefix/include/"
  write_pc libmpg123 1.31.2 -lmpg123
}

build_freetype() {
  cmake_build "$(unpack freetype)" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
}

build_harfbuzz() {
  cmake_build "$(unpack harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
}

# Its config.sub predates wasm: any cross host name makes configure stop running test programs.
build_fribidi() {
  local src
  src="$(unpack fribidi)"
  (cd "$src" && emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" --disable-shared --enable-static --disable-docs \
    CFLAGS="$WEB_CFLAGS $WEB_OPT" >"$work/fribidi.log" 2>&1 &&
    emmake make -C lib -j "$jobs" install >>"$work/fribidi.log" 2>&1 &&
    install -D -m 644 fribidi.pc "$prefix/lib/pkgconfig/fribidi.pc") ||
    { tail -n 30 "$work/fribidi.log" >&2; return 1; }
}

# ICU's common library compiled straight from its sources (a cross build of ICU's own would
# first build ICU for this machine), with a data file trimmed to what line breaking needs.
build_icu() {
  local src
  src="$(unpack icu)/source"
  "$here/icu_common.sh" "$src" "$prefix" "$work/icu" "$jobs"
  write_pc icu-uc 72.1 "-licuuc -licudata"
}

# The page only reads ZIP archives from memory (packs are made on the desktop), so only the
# sources that do that are compiled, with a configuration header written for emscripten
# (libarchive_config.h): libarchive's own CMake checks link a test program each, minutes of
# configure for seconds of compiling.
libarchive_sources=(archive_acl archive_check_magic archive_cryptor archive_digest archive_entry archive_entry_sparse
  archive_entry_xattr archive_hmac archive_options archive_ppmd8 archive_random archive_rb archive_read
  archive_read_add_passphrase archive_read_open_memory archive_read_set_options archive_read_support_format_zip
  archive_string archive_string_sprintf archive_util archive_virtual)
build_libarchive() {
  local src obj="$work/libarchive"
  src="$(unpack libarchive)/libarchive"
  mkdir -p "$obj" "$prefix/lib"
  cp "$here/libarchive_config.h" "$obj/config.h"
  printf '%s\n' "${libarchive_sources[@]}" |
    xargs -P "$jobs" -I{} emcc $WEB_CFLAGS $WEB_OPT -DHAVE_CONFIG_H -I"$obj" -I"$prefix/include" -c "$src/{}.c" -o "$obj/{}.o"
  rm -f "$prefix/lib/libarchive.a"
  emar rcs "$prefix/lib/libarchive.a" "$obj"/*.o
  install -m 644 "$src/archive.h" "$src/archive_entry.h" "$prefix/include/"
  write_pc libarchive 3.6.2 "-larchive -lz"
}

# Only for its URL parser, which checks pack server addresses as the desktop build does, and
# for the desktop's transfer code to build: the page's transfers go through the browser. Its
# sources are compiled with the configuration its own CMake found for emscripten, linking each
# check (curl_config.h): that configure alone takes minutes, the compiling seconds.
build_curl() {
  local src obj="$work/curl"
  src="$(unpack curl)"
  mkdir -p "$obj" "$prefix/lib"
  cp "$here/curl_config.h" "$obj/curl_config.h"
  ls "$src"/lib/*.c "$src"/lib/{vauth,vtls,vquic,vssh}/*.c |
    xargs -P "$jobs" -I{} sh -c 'f="$0" o="$1"; shift; emcc "$@" -c "$f" -o "$o/$(echo "${f#*/lib/}" | tr / _).o"' \
      {} "$obj" $WEB_CFLAGS $WEB_OPT -DHAVE_CONFIG_H -DBUILDING_LIBCURL -DCURL_STATICLIB -I"$obj" -I"$src/include" -I"$src/lib"
  rm -f "$prefix/lib/libcurl.a"
  emar rcs "$prefix/lib/libcurl.a" "$obj"/*.o
  mkdir -p "$prefix/include/curl"
  install -m 644 "$src"/include/curl/*.h "$prefix/include/curl/"
  write_pc libcurl 7.88.1 -lcurl
}

# The app reads models' images itself (its own PNG reader), so the glTF library is built
# without its image decoder and writer, and so needs no stb.
build_tinygltf() {
  local flags="-DTINYGLTF_NO_STB_IMAGE -DTINYGLTF_NO_STB_IMAGE_WRITE -DTINYGLTF_NO_EXTERNAL_IMAGE" src
  src="$(unpack tinygltf)"
  sed -i '/add_subdirectory *( *tests *)/Id' "$src/CMakeLists.txt"  # Debian's tests need Catch
  cmake_build "$src" -DTINYGLTF_BUILD_LOADER_EXAMPLE=OFF -DTINYGLTF_HEADER_ONLY=OFF -DTINYGLTF_INSTALL=ON \
    -Dstb_INCLUDE_DIRS="$prefix/include" -Dstb_LIBRARY= -DCMAKE_CXX_FLAGS="$WEB_CFLAGS $flags"
}

# The unit tests' framework, for the tests that run under node.
build_googletest() { cmake_build "$(unpack googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF; }

# Header-only libraries, from their installed Debian packages (scripts/setup.sh), with their
# CMake package files, which find the headers relative to themselves.
build_headers() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/glm /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# The modules' sources that hold nothing the recogniser, the camera or the page reach (found by
# following their link through OpenCV's objects): half of what OpenCV would compile. When the
# app comes to call something in one of them, the page's link names it; take it off this list.
opencv_unused=(
  core/src/{async,bindings_utils,command_line_parser,conjugate_gradient,cuda_gpu_mat,cuda_gpu_mat_nd,cuda_host_mem}.cpp
  core/src/{cuda_info,cuda_stream,directx,downhill_simplex,gl_core_3_1,glob,hal_internal,lpsolver,ocl,opengl,ovx}.cpp
  core/src/{stl,types,va_intel}.cpp core/src/opencl/runtime/{opencl_clblas,opencl_clfft,opencl_core}.cpp
  core/src/parallel/{parallel_openmp,parallel_tbb}.cpp core/src/utils/{datafile,filesystem,samples}.cpp
  imgproc/src/{accum,accum.dispatch,approx,blend,canny,clahe,colormap,connectedcomponents,contours,cornersubpix}.cpp
  imgproc/src/{distransform,emd,floodfill,gabor,generalized_hough,geometry,grabcut,histogram,hough}.cpp
  imgproc/src/{intelligent_scissors,intersection,linefit,lsd,main,matchcontours,min_enclosing_triangle,moments}.cpp
  imgproc/src/{phasecorr,rotcalipers,samplers,segmentation,spatialgradient,subdivision2d}.cpp
  imgcodecs/src/{grfmt_exr,grfmt_gdal,grfmt_gdcm,grfmt_hdr,grfmt_jpeg,grfmt_jpeg2000,grfmt_jpeg2000_openjpeg}.cpp
  imgcodecs/src/{grfmt_pam,grfmt_pfm,grfmt_pxm,grfmt_sunras,grfmt_tiff,grfmt_webp}.cpp
  features2d/src/{affine_feature,agast,agast_score,akaze,bagofwords,blobdetector,brisk,draw,dynamic,evaluation}.cpp
  features2d/src/{gftt,kaze,main,mser,sift.dispatch}.cpp
  features2d/src/kaze/{AKAZEFeatures,KAZEFeatures,fed,nldiffusion_functions}.cpp
  calib3d/src/{calibinit,calibration_handeye,checkchessboard,chessboard,circlesgrid,dls,fisheye,five-point}.cpp
  calib3d/src/{homography_decomp,main,posit,quadsubpix,stereobm,stereosgbm,triangulate,upnp}.cpp
  video/src/{bgfg_KNN,bgfg_gaussmix2,camshift,dis_flow,ecc,kalman,optflowgf,optical_flow_io,variational_refinement}.cpp
  video/src/tracking/detail/{tracker_feature,tracker_feature_set,tracker_mil_model,tracker_mil_state,tracker_model}.cpp
  video/src/tracking/detail/{tracker_sampler,tracker_sampler_algorithm,tracker_state_estimator,tracking_feature}.cpp
  video/src/tracking/detail/tracking_online_mil.cpp video/src/tracking/{tracker,tracker_dasiamrpn,tracker_goturn,tracker_mil}.cpp
  flann/src/flann.cpp
)

# The five modules the recogniser and the camera use, PNG only in imgcodecs, OpenCV's own
# parallel loop over pthreads (capped by the app at run time).
build_opencv() {
  local src
  src="$(unpack opencv)"
  (cd "$src/modules" && rm -f "${opencv_unused[@]}")
  cmake_build "$src" -DBUILD_LIST=core,imgproc,imgcodecs,features2d,calib3d,video,flann \
    -DCV_ENABLE_INTRINSICS=OFF -DCPU_BASELINE= -DCPU_DISPATCH= -DWITH_PTHREADS_PF=ON -DBUILD_opencv_apps=OFF \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF \
    -DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DWITH_PNG=ON -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DWITH_JPEG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_IMGCODEC_HDR=OFF \
    -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF \
    -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_V4L=OFF -DWITH_1394=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_VTK=OFF \
    -DWITH_OPENCL=OFF -DWITH_OPENGL=OFF -DWITH_IPP=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF \
    -DWITH_ITT=OFF -DWITH_PROTOBUF=OFF -DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF -DWITH_CUDA=OFF \
    -DBUILD_opencv_world=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF -DENABLE_PIC=OFF -DOPENCV_ENABLE_NONFREE=OFF \
    -DOPENCV_EXTRA_MODULES_PATH= -DOPENCV_FORCE_3RDPARTY_BUILD=OFF
}

# Builds the libraries named, one after another; a failure ends the chain (and its subshell).
build_chain() {
  local p
  for p in "$@"; do step "${p//./_}"; done
}

# Runs the chains side by side and fails when any of them failed.
build_chains() {
  local pids=() chain pid failed=0
  for chain in "${chains[@]}"; do
    # shellcheck disable=SC2086 # a chain is a list of names
    build_chain $chain &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return "$failed"
}

# The installed files name the prefix relative to themselves, so the cache folder can be moved
# or copied whole: pkg-config files by their own folder, CMake's exported targets by the prefix
# they work out from where they are.
make_relocatable() {
  local file
  for file in "$prefix"/lib/pkgconfig/*.pc; do
    sed -i "s|$prefix|\${pcfiledir}/../..|g" "$file"
  done
  for file in $(grep -rls --include='*.cmake' -F "$prefix" "$prefix/lib/cmake" || true); do
    if grep -q '_IMPORT_PREFIX' "$file"; then sed -i "s|$prefix|\${_IMPORT_PREFIX}|g" "$file"; fi
  done
}

fetch_sources
start=$SECONDS
build_chain headers "${first[@]}"
build_chains
make_relocatable
touch "$prefix/.complete"
rm -rf "$work"
say "done in $((SECONDS - start)) s: $prefix"
echo "$prefix"

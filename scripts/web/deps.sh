#!/usr/bin/env bash
# Builds the libraries the web build links, with Debian's emscripten, from Debian's own source
# packages (`apt-get source`), keeping only the parts the app uses. The result is cached outside
# the clone under a key made of this script's hash and the compiler's version, so a second run
# only prints the folder. Prints the install prefix (include/, lib/, lib/pkgconfig/, share/) on
# stdout; progress goes to stderr.
#   FLASHCARDS_WEB_CACHE  the cache folder (default: ~/.cache/flashcards-web)
#   FLASHCARDS_WEB_JOBS   parallel compile jobs (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"

cache="${FLASHCARDS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flashcards-web}"
jobs="${FLASHCARDS_WEB_JOBS:-$(nproc)}"
key="$(cat "${BASH_SOURCE[0]}" "$here/env.sh" | sha256sum | cut -c1-16)-emcc$(emcc -dumpversion)"
prefix="$cache/deps-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

sources="$cache/sources"   # downloaded source packages, named by version, shared between keys
work="$cache/work-$key"     # unpacked trees and build folders; removed once the build is complete
mkdir -p "$sources" "$work" "$prefix"

# The source packages, by Debian's source name, in the order they are built.
packages=(zlib libdeflate libpng1.6 pugixml libogg libvorbis libsndfile freetype harfbuzz fribidi icu libarchive curl tinygltf opencv googletest)

say() { echo "web deps: $*" >&2; }

fetch_sources() {
  local missing=()
  for p in "${packages[@]}"; do
    compgen -G "$sources/${p}_*.dsc" >/dev/null || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "fetching the sources of ${missing[*]}"
  (cd "$sources" && apt-get source --download-only -qq "${missing[@]}" >/dev/null)
}

# Unpacks the package's source (Debian's patches applied) and prints its folder.
unpack() {
  local dsc
  dsc="$(ls "$sources/${1}"_*.dsc | sort -V | tail -n 1)"
  local dir="$work/src-$1"
  [ -d "$dir" ] || dpkg-source --no-check -x "$dsc" "$dir" >/dev/null 2>&1
  echo "$dir"
}

# Configures, builds and installs a CMake project into the prefix, static and optimised.
cmake_build() {
  local src="$1" name
  name="$(basename "$src")"
  shift
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$WEB_CFLAGS" \
    -DCMAKE_C_FLAGS_RELEASE="$WEB_OPT -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$WEB_OPT -DNDEBUG" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_CROSSCOMPILING_EMULATOR="${WEB_NODE// /;}" "$@" >"$work/build-$name.log" 2>&1 ||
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
  cmake_build "$src" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DINSTALL_MANPAGES=OFF
  sed -i '/^Requires.private:/s/ \(flac\|opus\)\b//g' "$prefix/lib/pkgconfig/sndfile.pc"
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

# Its shared and static libraries would both be libarchive.a here (the web has no shared ones):
# only one library is made.
build_libarchive() {
  local src
  src="$(unpack libarchive)"
  perl -0pi -e 's/ADD_LIBRARY\(archive SHARED/ADD_LIBRARY(archive STATIC/;
    s/ADD_LIBRARY\(archive_static.*?ENDIF\(NOT WIN32 OR CYGWIN\)\n//s;
    s/INSTALL\(TARGETS archive archive_static/INSTALL(TARGETS archive/' "$src/libarchive/CMakeLists.txt"
  cmake_build "$src" -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF \
    -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF \
    -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_CNG=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF \
    -DENABLE_CAT=OFF -DENABLE_XATTR=OFF -DENABLE_ACL=OFF -DENABLE_ICONV=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=ON \
    -DZLIB_ROOT="$prefix"
}

# Only for its URL parser, which checks pack server addresses as the desktop build does, and
# for the desktop's transfer code to build: the page's transfers go through the browser.
build_curl() {
  cmake_build "$(unpack curl)" -DHTTP_ONLY=ON -DCURL_ENABLE_SSL=OFF -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DENABLE_THREADED_RESOLVER=OFF -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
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

# The five modules the recogniser and the camera use, PNG only in imgcodecs, OpenCV's own
# parallel loop over pthreads (capped by the app at run time).
build_opencv() {
  cmake_build "$(unpack opencv)" -DBUILD_LIST=core,imgproc,imgcodecs,features2d,calib3d,video,flann \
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

fetch_sources
start=$SECONDS
for p in headers "${packages[@]}"; do step "${p//./_}"; done
touch "$prefix/.complete"
rm -rf "$work"
say "done in $((SECONDS - start)) s: $prefix"
echo "$prefix"

/* libmpg123's configuration for the web build (scripts/web/deps.sh), in place of its configure
 * checks: what Debian's emscripten 3.1.6 and its musl C library have. The decoder is the generic
 * C one (no assembly for wasm32) with floating-point synthesis, which is what libsndfile asks
 * for; no network streams, no output modules, no dynamic loading. off_t is 64 bits whatever
 * _FILE_OFFSET_BITS says, so no large-file aliases are needed. */
#define ACCURATE_ROUNDING 1
#define CCALIGN 1
#define FRAME_INDEX 1
#define GAPLESS 1
#define IEEE_FLOAT 1
#define INDEX_SIZE 1000
#define NO_ICY 1
#define OPT_GENERIC 1
#define REAL_IS_FLOAT 1
#define USE_NEW_HUFFTABLE 1

#define HAVE_ATOLL 1
#define HAVE_DIRENT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_LIMITS_H 1
#define HAVE_LOCALE_H 1
#define HAVE_LANGINFO_H 1
#define HAVE_NL_LANGINFO 1
#define HAVE_SETLOCALE 1
#define HAVE_SIGNAL_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDIO_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRERROR 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1

#define SIZEOF_LONG 4
#define SIZEOF_OFF_T 8
#define LFS_ALIAS_BITS 64
#define lfs_alias_t off_t

#define PACKAGE_NAME "mpg123"
#define PACKAGE_VERSION "1.31.2"

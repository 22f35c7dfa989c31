// What the web build's C library (emscripten's musl) declares but does not define: syncfs. Its
// file systems live in memory or in node's files, so flushing one file system comes down to
// flushing the file at hand.
#define _GNU_SOURCE
#include <unistd.h>

int syncfs(int fd) { return fsync(fd); }

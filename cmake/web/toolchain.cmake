# Debian's emscripten (3.1.6) as the toolchain of the web build (scripts/web.sh, the "web"
# preset). C++ gets threads, exceptions and the folder that fills in what its libc++ 13 lacks
# (libcxx_compat.h); programs run under this machine's node when CMake or tests run them.
include_guard(GLOBAL)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch CACHE STRING "Runs the web build's programs")
string(APPEND CMAKE_C_FLAGS_INIT " -pthread")
string(APPEND CMAKE_CXX_FLAGS_INIT " -pthread -fexceptions -isystem ${CMAKE_CURRENT_LIST_DIR}/include"
  " -Wno-deprecated-experimental-coroutine")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread -fexceptions")

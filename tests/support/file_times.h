#pragma once
// Setting a file's modification time in a test. Under node, emscripten 3.1.6 hands node's file
// system the time in milliseconds where it takes seconds (a time an hour back lands in the year
// 2446, which its 32-bit time_t then reads back as 2038), so the web build's tests set it
// through node itself. Reading a time is right on both, and the page's own file system (in
// memory, saved to the browser's storage) keeps times as it is given them.
#include <chrono>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fc::testing {

inline void SetWriteTime(const std::filesystem::path& file, std::filesystem::file_time_type time) {
#ifdef __EMSCRIPTEN__
  const auto fromNow = std::chrono::duration<double>(time - std::filesystem::file_time_type::clock::now());
  MAIN_THREAD_EM_ASM({ const at = Date.now() / 1000 + $1; require('fs').utimesSync(UTF8ToString($0), at, at); },
                     file.c_str(), fromNow.count());
#else
  std::filesystem::last_write_time(file, time);
#endif
}

}  // namespace fc::testing

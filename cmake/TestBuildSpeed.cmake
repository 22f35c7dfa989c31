# flashcards_test_build_speed(TARGET): how a unit-test program is compiled, the desktop's and the
# web build's alike. The tests' own code runs little and compiles most (gtest's macros and
# templates): it builds at -Og (about the cost of -O0, running near -O1), in half the time of -O3;
# what it tests keeps the build's optimisation. emcc refuses -Og; clang's -Og is its -O1. Nearly every test file includes gtest and the test
# host: parsed once for all of them, each file compiles in two thirds of the time.
function(flashcards_test_build_speed target)
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -O1)
  else()
    target_compile_options(${target} PRIVATE -Og)
  endif()
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <algorithm>
    <cmath> <filesystem> <fstream> <functional> <map> <sstream> <string> <vector> ${CMAKE_SOURCE_DIR}/tests/support/test_host.h)
endfunction()

# The web build's own targets, included by the top CMakeLists.txt when emscripten configures the
# core (scripts/web.sh). The libraries come from the dependencies' folder (scripts/web/deps.sh),
# all static: a program links each one's own dependencies too, as pkg-config --static lists them.
# The glTF library is built without its image decoder and writer (scripts/web/deps.sh), so
# whatever includes its header must leave their defaults out too.
set_property(TARGET TinyGLTF::TinyGLTF APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
  TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE TINYGLTF_NO_EXTERNAL_IMAGE)

foreach(module SNDFILE HARFBUZZ FREETYPE FRIBIDI ICU DEFLATE)
  list(APPEND FLASHCARDS_WEB_STATIC_LIBS ${${module}_STATIC_LDFLAGS})
endforeach()

# What every program of the web build is linked with: threads from a pool made at start (a
# browser cannot start a worker while the main thread waits; one more than the pool fails at
# once instead of waiting for ever), memory that grows, exceptions.
set(FLASHCARDS_WEB_LINK_OPTIONS -pthread -fexceptions -sALLOW_MEMORY_GROWTH=1 -sPTHREAD_POOL_SIZE=16 -sPTHREAD_POOL_SIZE_STRICT=2
  -sTOTAL_STACK=8MB)
enable_language(C)
add_library(flashcards_web_libc STATIC ${CMAKE_CURRENT_LIST_DIR}/libc_compat.c)

# The unit tests that run under node: every test file that starts no native program, server or
# display and needs neither the desktop's window, camera or recogniser nor the pack tools. They
# read the source tree's files through node (NODERAWFS), as the native tests do.
find_package(GTest REQUIRED)
file(GLOB_RECURSE WEB_TEST_CANDIDATES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(WEB_TEST_SOURCES "")
foreach(test IN LISTS WEB_TEST_CANDIDATES)
  file(READ ${test} text)
  if(NOT text MATCHES "http_servers\\.h|httplib|xvfb\\.h|packtools/|host/desktop|host/media|host/recognition|evalset|flashcards_command\\.h|FLASHCARDS_BINARY|posix_spawn|std::system|popen")
    list(APPEND WEB_TEST_SOURCES ${test})
  endif()
endforeach()
file(GLOB WEB_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_executable(web_unit_tests ${WEB_TEST_SOURCES} ${WEB_TEST_SUPPORT})
target_include_directories(web_unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(web_unit_tests PRIVATE flashcards_library GTest::gtest GTest::gtest_main GTest::gmock
  nlohmann_json::nlohmann_json PkgConfig::SNDFILE PNG::PNG LibArchive::LibArchive PkgConfig::FREETYPE
  ${FLASHCARDS_WEB_STATIC_LIBS} flashcards_web_libc)
target_link_options(web_unit_tests PRIVATE ${FLASHCARDS_WEB_LINK_OPTIONS} -sNODERAWFS=1 -sEXIT_RUNTIME=1)
target_compile_definitions(web_unit_tests PRIVATE
  FLASHCARDS_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
  FLASHCARDS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

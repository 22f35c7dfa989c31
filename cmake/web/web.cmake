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
# The host's HTTP transfers are the browser's fetch (src/host/net/http_fetch_web.cpp).
set(FLASHCARDS_WEB_LINK_OPTIONS -pthread -fexceptions -sALLOW_MEMORY_GROWTH=1 -sPTHREAD_POOL_SIZE=16 -sPTHREAD_POOL_SIZE_STRICT=2
  -sTOTAL_STACK=8MB -sFETCH=1)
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
# Its link optimises little (-O1: binaryen's passes over the whole program are most of an -O3
# link's time); the code it links was optimised when compiled.
target_link_options(web_unit_tests PRIVATE ${FLASHCARDS_WEB_LINK_OPTIONS} -sNODERAWFS=1 -sEXIT_RUNTIME=1 -O1)
target_compile_definitions(web_unit_tests PRIVATE
  FLASHCARDS_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
  FLASHCARDS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
flashcards_test_build_speed(web_unit_tests)

# The page (scripts/web.sh builds it into build-web/site/): the web backends at the host's seams
# (src/host/web/), card recognition on OpenCV, and the page's program (web/page_main.cpp), with
# the assets and fonts packed into the page's file system (flashcards.data).
set(OPENCV_MODULES core imgproc imgcodecs features2d calib3d video flann)
include(${CMAKE_SOURCE_DIR}/cmake/OpenCVModules.cmake)
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/web/*.cpp)
file(GLOB WEB_RECOGNITION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/recognition/*.cpp)
add_library(flashcards_web STATIC ${WEB_BACKEND_SOURCES} ${WEB_RECOGNITION_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/host/media/picture_file.cpp ${CMAKE_SOURCE_DIR}/src/host/media/picture_header.cpp
  ${CMAKE_SOURCE_DIR}/src/host/media/picture_conversion.cpp)
target_include_directories(flashcards_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(flashcards_web PUBLIC flashcards_host glm::glm pugixml::pugixml nlohmann_json::nlohmann_json
  OpenCV::calib3d OpenCV::features2d OpenCV::flann OpenCV::video OpenCV::imgcodecs OpenCV::imgproc OpenCV::core)

set(FLASHCARDS_WEB_SITE ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "Where the page is built")
# The assets the app reads (not the pack sources, the demo camera or the session scripts), and
# the fonts at the paths of the font table (src/host/text/font_files_table.cpp). The CJK fonts
# (33 MB) are cut down to the characters of the app's texts (scripts/web/cjk_subset.py).
set(WEB_CJK_DIR /usr/share/fonts/opentype/noto)
set(WEB_CJK_FONTS ${WEB_CJK_DIR}/NotoSansCJK-Regular.ttc ${WEB_CJK_DIR}/NotoSansCJK-Bold.ttc)
set(WEB_CJK_SUBSETS ${CMAKE_BINARY_DIR}/cjk/NotoSansCJK-Regular.ttc ${CMAKE_BINARY_DIR}/cjk/NotoSansCJK-Bold.ttc)
file(GLOB_RECURSE WEB_TEXT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/assets/*.xml
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${WEB_CJK_SUBSETS}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/web/cjk_subset.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/cjk ${WEB_CJK_FONTS}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web/cjk_subset.py ${WEB_TEXT_FILES} VERBATIM)
add_custom_target(flashcards_cjk_fonts DEPENDS ${WEB_CJK_SUBSETS})
set(WEB_FONT_DIR /usr/share/fonts/truetype/noto)
set(WEB_PRELOAD "")
foreach(part scenes resources streaming settings.json)
  list(APPEND WEB_PRELOAD "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/${part}@/assets/${part}")
endforeach()
foreach(face NotoSans NotoSansArabic NotoSansHebrew NotoSansDevanagari NotoSansThai NotoSansSymbols)
  foreach(weight Regular Bold)
    list(APPEND WEB_PRELOAD "SHELL:--preload-file ${WEB_FONT_DIR}/${face}-${weight}.ttf@${WEB_FONT_DIR}/${face}-${weight}.ttf")
  endforeach()
endforeach()
list(APPEND WEB_PRELOAD "SHELL:--preload-file ${WEB_FONT_DIR}/NotoSansSymbols2-Regular.ttf@${WEB_FONT_DIR}/NotoSansSymbols2-Regular.ttf")
foreach(weight Regular Bold)
  list(APPEND WEB_PRELOAD "SHELL:--preload-file ${CMAKE_BINARY_DIR}/cjk/NotoSansCJK-${weight}.ttc@${WEB_CJK_DIR}/NotoSansCJK-${weight}.ttc")
endforeach()

add_executable(flashcards_page ${CMAKE_SOURCE_DIR}/web/page_main.cpp)
set_target_properties(flashcards_page PROPERTIES OUTPUT_NAME flashcards SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${FLASHCARDS_WEB_SITE})
target_link_libraries(flashcards_page PRIVATE flashcards_web flashcards_library nlohmann_json::nlohmann_json
  PkgConfig::SNDFILE PNG::PNG LibArchive::LibArchive PkgConfig::FREETYPE ${FLASHCARDS_WEB_STATIC_LIBS} flashcards_web_libc)
target_link_options(flashcards_page PRIVATE ${FLASHCARDS_WEB_LINK_OPTIONS} -lidbfs.js -sINITIAL_MEMORY=256MB
  -sEXPORTED_FUNCTIONS=_main,_flashcards_start -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,UTF8ToString
  -sENVIRONMENT=web,worker ${WEB_PRELOAD})
# The page's own files beside the program; the program is linked anew when an asset changes.
set(WEB_PAGE_FILES "")
foreach(file index.html page.js sound_worklet.js)
  add_custom_command(OUTPUT ${FLASHCARDS_WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${FLASHCARDS_WEB_SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
  list(APPEND WEB_PAGE_FILES ${FLASHCARDS_WEB_SITE}/${file})
endforeach()
add_custom_target(flashcards_page_files DEPENDS ${WEB_PAGE_FILES})
# Brotli copies of the program, its script and its data, made with them: `flashcards serve --web`
# sends them to a browser that takes brotli (a quarter of the size) and compresses the small text
# files itself (the script too would cost it a quarter of a second at each of the page's threads,
# which each ask for it). brotli gives a copy its file's time to the second, older than the file
# itself to the nanosecond, which the server takes for stale: each copy is touched once made.
foreach(file flashcards.wasm flashcards.data flashcards.js)
  add_custom_command(TARGET flashcards_page POST_BUILD
    COMMAND brotli -f -q 9 -o ${FLASHCARDS_WEB_SITE}/${file}.br ${FLASHCARDS_WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E touch ${FLASHCARDS_WEB_SITE}/${file}.br VERBATIM)
endforeach()
add_dependencies(flashcards_page flashcards_page_files flashcards_cjk_fonts)
file(GLOB_RECURSE WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/* ${CMAKE_SOURCE_DIR}/assets/resources/*
  ${CMAKE_SOURCE_DIR}/assets/streaming/*)
set_property(TARGET flashcards_page APPEND PROPERTY LINK_DEPENDS ${WEB_ASSET_FILES} ${CMAKE_SOURCE_DIR}/assets/settings.json
  ${WEB_CJK_SUBSETS})

# The web build's half of the worker recognition benchmark: bench/worker_recognition_bench.cpp
# starts it under node and hands it the clips it drew (scripts/bench.sh builds it when the web
# build is there). The evaluation set's objects are linked as the benchmark needs them.
file(GLOB WEB_EVALSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/evalset/*.cpp)
add_library(web_evalset STATIC ${WEB_EVALSET_SOURCES})
target_include_directories(web_evalset PUBLIC ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(web_evalset PUBLIC flashcards_web PkgConfig::FREETYPE)
add_executable(web_recognition_bench ${CMAKE_SOURCE_DIR}/bench/web/recognition_on_worker.cpp)
target_link_libraries(web_recognition_bench PRIVATE web_evalset flashcards_web flashcards_library
  ${FLASHCARDS_WEB_STATIC_LIBS} flashcards_web_libc)
target_link_options(web_recognition_bench PRIVATE ${FLASHCARDS_WEB_LINK_OPTIONS} -sNODERAWFS=1 -sEXIT_RUNTIME=1)

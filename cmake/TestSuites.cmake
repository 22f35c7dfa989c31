# flashcards_add_test_suites(TARGET TIMEOUT SECONDS [ENVIRONMENT VAR=VALUE...]): one ctest test per
# gtest suite of TARGET, named as the suite, found by listing the program's tests after each build.
#
# A suite runs in one process, as gtest runs it: its SetUpTestSuite work (a demo run, eval clips,
# nginx) is done once for all its tests, and the test program starts once per suite instead of
# once per test, which under the sanitizers costs a second of loading each time. A failing suite
# names its failing tests in its output; `unit_tests --gtest_filter=Suite.Test` runs one alone.
set(FLASHCARDS_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

function(flashcards_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "ENVIRONMENT")
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_PROGRAM=$<TARGET_FILE:${target}> -D SUITES_FILE=${suites_file}
            -D TEST_TIMEOUT=${arg_TIMEOUT} "-D TEST_ENVIRONMENT=${arg_ENVIRONMENT}" -P ${FLASHCARDS_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file} VERBATIM)
  # Until the program is built there are no suites: one failing test says so.
  file(WRITE ${include_file}
    "if(EXISTS [[${suites_file}]])\n  include([[${suites_file}]])\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

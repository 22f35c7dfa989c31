# Run after the test program is built (see TestSuites.cmake): lists its tests and writes one
# add_test per suite into SUITES_FILE. Inputs: TEST_PROGRAM, SUITES_FILE, TEST_TIMEOUT and
# TEST_ENVIRONMENT (a list of VAR=VALUE).
execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}): ${errors}")
endif()

# Suites are the lines that do not start with a space: "Suite." or "Prefix/Suite.", maybe followed
# by a comment naming the type parameter. Test lines start with two spaces.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND content "add_test([=[${suite}]=] [=[${TEST_PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT})\n")
    if(TEST_ENVIRONMENT)
      string(APPEND content "set_tests_properties([=[${suite}]=] PROPERTIES ENVIRONMENT [=[${TEST_ENVIRONMENT}]=])\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test suites")
endif()
file(WRITE ${SUITES_FILE} "${content}")

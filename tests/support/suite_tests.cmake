# Writes a CTest file with one test per GoogleTest suite of a test program:
# the cases of a suite share one process, so that each pays the start of the
# application, the windows and the database engine once.
#   cmake -DEXE=... -DOUT=... -DAREA=... -DTIMEOUT=... -DWORKDIR=... -P suite_tests.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE _list ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 60)
if(NOT _rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}): ${_err}")
endif()
string(REPLACE ";" "\\;" _list "${_list}")
string(REPLACE "\n" ";" _lines "${_list}")
set(_text "")
foreach(_line IN LISTS _lines)
  # A suite line starts in the first column and ends in ".", before any
  # comment on a typed or parameterised suite.
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite ${CMAKE_MATCH_1})
    string(APPEND _text
      "add_test([=[${AREA}.${_suite}]=] [=[${EXE}]=] [=[--gtest_filter=${_suite}.*]=])\n"
      "set_tests_properties([=[${AREA}.${_suite}]=] PROPERTIES LABELS ${AREA} TIMEOUT ${TIMEOUT}"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen WORKING_DIRECTORY [=[${WORKDIR}]=])\n")
  endif()
endforeach()
file(WRITE ${OUT}.tmp "${_text}")
file(RENAME ${OUT}.tmp ${OUT})
